// The Qt mirror of a list box. It shows the items, their selection and the
// cursor (Qt's current item) as the list box's state holds them, reports
// the user's changes to that state, and turns the user's actions into the
// list box's notifications to its owner.
#pragma once

#include "pmtypes.h"

#include <QListWidget>

class ListBoxWidget : public QListWidget {
    Q_OBJECT
public:
    ListBoxWidget(HWND hwnd, ULONG style, QWidget* parent);

    // Sends WM_CONTROL(id, code) to the list box's owner.
    void notifyOwner(USHORT code);

    // While one exists, selection changes made by the list box's own
    // messages do not notify: those messages notify once themselves.
    class Quiet {
    public:
        explicit Quiet(ListBoxWidget* w) : w_(w) { if (w_) ++w_->quiet_; }
        ~Quiet() { if (w_) --w_->quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        ListBoxWidget* w_;
    };

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    HWND hwnd_;
    int quiet_ = 0;
};
