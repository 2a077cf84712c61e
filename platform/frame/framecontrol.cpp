// The frame's controls as an assistive tool sees them (see framecontrol.h).
#include "frame/framecontrol.h"
#include "frame/frame.h"
#include "frame/minmaxbuttons.h"
#include "frame/sysmenubutton.h"
#include "kernel/wincore.h"

#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QTimer>

namespace pmframe {

namespace {

// None stands for a control that fills its whole window; controlScreenRect relies on it to tell
// such a control from a button inside the min/max window.
MinMaxButtons::Button buttonOf(FrameControl control)
{
    switch (control) {
    case FrameControl::Minimize:
        return MinMaxButtons::Button::Minimize;
    case FrameControl::Maximize:
        return MinMaxButtons::Button::Maximize;
    default:
        return MinMaxButtons::Button::None;
    }
}

}  // namespace

// The lookups of visibility, title and place below go through here. The result is 0 for a frame
// without state, a control it was not created with, or a button its min/max window lacks.
HWND controlWindow(HWND frame, FrameControl control)
{
    FrameState* st = state(frame);
    if (!st)
        return 0;
    switch (control) {
    case FrameControl::SystemMenu:
        return st->sysMenu;
    case FrameControl::TitleBar:
        return st->titleBar;
    case FrameControl::Minimize:
    case FrameControl::Maximize:
        return MinMaxButtons::hasButton(st->minMax, buttonOf(control)) ? st->minMax : 0;
    }
    return 0;
}

bool controlShown(HWND frame, FrameControl control)
{
    WindowRecord* f = pmcore::find(frame);
    HWND hwnd = controlWindow(frame, control);
    // Either handle may be 0 or stale, so both records are tested before the frame's is read.
    WindowRecord* rec = pmcore::find(hwnd);
    // A detached control's parent is the object window, never visible.
    return f && rec && !f->minimized && WinIsWindowVisible(hwnd);
}

QString controlName(HWND frame, FrameControl control)
{
    switch (control) {
    case FrameControl::SystemMenu:
        return QStringLiteral("System menu");
    case FrameControl::TitleBar: {
        // The title is read from the title bar's own record, not the frame's, and is empty when
        // there is no title bar.
        WindowRecord* rec = pmcore::find(controlWindow(frame, control));
        return rec ? QString::fromUtf8(rec->text.c_str()) : QString();
    }
    case FrameControl::Minimize:
        return QStringLiteral("Minimize");
    case FrameControl::Maximize: {
        WindowRecord* f = pmcore::find(frame);
        return f && f->maximized ? QStringLiteral("Restore") : QStringLiteral("Maximize");
    }
    }
    return {};
}

QRect controlScreenRect(HWND frame, FrameControl control)
{
    HWND hwnd = controlWindow(frame, control);
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return {};
    // PM counts y upward from the window's lower left corner, so the point (0, cy) is the top left
    // corner, where a Qt rectangle begins.
    QRect r(pmcore::screenPoint(*rec, 0, rec->cy), QSize(rec->cx, rec->cy));
    // A button's rectangle is relative to the shared window, so it is moved by that window's place
    // on the screen.
    if (MinMaxButtons::Button b = buttonOf(control); b != MinMaxButtons::Button::None)
        r = MinMaxButtons::buttonRect(hwnd, b, r.size()).translated(r.topLeft());
    return r;
}

QStringList controlActionNames(FrameControl control)
{
    switch (control) {
    case FrameControl::TitleBar:
        return {};
    case FrameControl::SystemMenu:
        return {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()};
    default:
        return {QAccessibleActionInterface::pressAction()};
    }
}

QString controlKeyBinding(FrameControl control)
{
    // The frame opens its system menu on Alt+Space (framewidget.cpp).
    return control == FrameControl::SystemMenu ? QStringLiteral("Alt+Space") : QString();
}

void pressControl(HWND frame, FrameControl control)
{
    // The title bar has no actions, so a request to press it ends here.
    WindowRecord* f = pmcore::find(frame);
    if (!f || controlActionNames(control).isEmpty())
        return;
    // The button says what it does when pressed: the maximize button restores
    // while the frame is maximized.
    USHORT command = 0;
    // The command is settled now, so that the press does what the button said when it was asked; 0
    // is left for the system menu, which sends no command.
    if (control == FrameControl::Minimize)
        command = SC_MINIMIZE;
    else if (control == FrameControl::Maximize)
        command = f->maximized ? SC_RESTORE : SC_MAXIMIZE;
    // Qt's bottom is the last row inside the rectangle, so one more pixel puts the menu just
    // below: a button at y 100 with height 20 has its bottom at 119, and the menu opens at 120.
    QPoint menuAt = controlScreenRect(frame, control).bottomLeft() + QPoint(0, 1);
    // The call carries handles and values, not pointers, and is tied to the application object, so
    // it still runs if the accessible object that asked is gone by then.
    QTimer::singleShot(0, QCoreApplication::instance(), [frame, control, command, menuAt] {
        // A control that is not shown cannot be clicked, nor pressed.
        if (!controlShown(frame, control))
            return;
        if (command) {
            sysCommand(frame, command);
            return;
        }
        // A click on the system-menu button activates the frame and opens its menu.
        pmcore::setActiveFrame(frame, false);
        // Activating the frame can change what it shows, so the control is checked again before a
        // menu is hung on it.
        if (controlShown(frame, control))
            SysMenuButton::showMenu(frame, menuAt, pmcore::widgetOf(controlWindow(frame, control)));
    });
}

}  // namespace pmframe
