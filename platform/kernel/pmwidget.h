// The Qt mirror of a window of a registered class (a client window or any
// plain window): it paints its background colour and turns Qt's events into
// the window's messages.
#pragma once

#include <QWidget>

class PmWidget : public QWidget {
    Q_OBJECT
public:
    explicit PmWidget(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Shown, and no input since: an activation that Qt gives the window for
    // being shown is not PM's, where showing never activates.
    bool shownPassively_ = false;
    friend class PmInputWatch;
};
