// A minimized frame as the desktop shows it: a small top-level window with
// the frame's icon and title, below the normal windows, never taking the
// keyboard focus by itself. Clicking it activates the minimized frame (so
// that auto-hiding windows come back); a double click restores it.
#pragma once

#include "pmwin.h"

#include "kernel/ownwindow.h"

#include <QWidget>

class MinimizedIcon : public QWidget, public OwnWindow {
    Q_OBJECT
public:
    explicit MinimizedIcon(HWND frame);

    // The size of the icon window, in PM pixels; also the spacing of the
    // slots along the bottom of the desktop.
    static constexpr LONG windowCx = 76;
    static constexpr LONG windowCy = 60;

    HWND frame() const { return frame_; }
    // Follows the frame's title and icon.
    void refresh();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Whether the window manager may give the icon the keyboard focus: only
    // from a click until the icon loses the activation again.
    void acceptFocus(bool accept);

    HWND frame_;
};
