// The title-bar control (WC_TITLEBAR, FID_TITLEBAR of a frame): shows the
// window text, highlighted while its frame is active. Dragging it moves the
// frame through the window manager; a double click maximizes or restores.
#pragma once

#include "pmwin.h"

#include <QElapsedTimer>
#include <QWidget>

class TitleBar : public QWidget {
    Q_OBJECT
public:
    TitleBar(HWND hwnd, QWidget* parent);

    static void registerClass();
    HWND hwnd() const { return hwnd_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    HWND frame() const;
    void toggleMaximized();

    HWND hwnd_;
    bool pressed_ = false;
    // The window manager was asked to move the frame at the last press.
    bool systemMoveAsked_ = false;
    bool manualMove_ = false;
    QPoint pressGlobal_;
    QPoint frameStart_;
    QElapsedTimer lastPress_;
    QPoint lastPressPos_;
    bool doubleClickSeen_ = false;
};
