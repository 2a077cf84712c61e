// The system-menu control (FID_SYSMENU of a frame): shows the frame's icon;
// a click opens the system menu, whose items send WM_SYSCOMMAND to the frame.
#pragma once

#include "pmwin.h"

#include <QWidget>

class QMenu;

class SysMenuButton : public QWidget {
    Q_OBJECT
public:
    SysMenuButton(HWND hwnd, QWidget* parent);

    static void registerClass();
    HWND hwnd() const { return hwnd_; }
    static PCSZ className();

    // The system menu of a frame in its current state: Restore, Move, Size,
    // Minimize, Maximize and Close, each enabled as the state allows.
    static QMenu* buildMenu(HWND frame, QWidget* parent);
    // Opens it at a point of the screen and waits for the user's choice.
    static void showMenu(HWND frame, const QPoint& globalPos, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    HWND hwnd_;
};
