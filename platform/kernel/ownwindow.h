// The typed state of a top-level window of the platform's own that has no
// window record: a minimized frame's icon, a palette, the tracking rectangle.
// Such a widget derives from OwnWindow beside QWidget.
#pragma once

class QWidget;

class OwnWindow {
public:
    virtual ~OwnWindow() = default;

    // Taking the activation leaves the active frame as it is: the window
    // serves the frame (its icon, a palette) or tracks for it.
    bool passive = false;
    // The task bar leaves the window out, as its X11 hint last asked.
    bool skipsTaskbar = false;

    // The state of w, or of the nearest window above it that has one (a
    // palette's own dialogs are passive as the palette is); null for none.
    static OwnWindow* of(QWidget* w);
};
