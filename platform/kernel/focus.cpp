// Enabling windows and the input focus.
#include "kernel/wincore.h"

#include <QApplication>

namespace {

// The window last told that it has the focus. The handle can outlive its window, so it is looked
// up before use.
HWND g_focus = 0;

}  // namespace

namespace pmcore {

void noteFocus(HWND hwnd)
{
    if (hwnd == g_focus)
        return;
    HWND old = g_focus;
    // Set before either message, so a handler that asks for the focus gets the new window, and one
    // that notes the same window again ends at the check above.
    g_focus = hwnd;
    if (old && find(old))
        WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
    // Looked up only now, since the old window's handler may have destroyed this one.
    if (hwnd && find(hwnd))
        WinSendMsg(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
}

BOOL setFocus(HWND hwnd, Qt::FocusReason reason)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || isDesktopLike(hwnd))
        return FALSE;
    noteFocus(hwnd);
    if (QWidget* w = rec->widget.data())
        w->setFocus(reason);
    return TRUE;
}

}  // namespace pmcore

BOOL WinEnableWindow(HWND hwnd, BOOL enable)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || pmcore::isDesktopLike(hwnd))
        return FALSE;
    // The earlier state is kept so that WM_ENABLE is sent only on a change.
    bool was = !(rec->style & WS_DISABLED);
    if (enable)
        rec->style &= ~WS_DISABLED;
    else
        rec->style |= WS_DISABLED;
    if (QWidget* w = rec->widget.data())
        w->setEnabled(enable != 0);
    if (was != (enable != 0))
        WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(enable ? TRUE : FALSE), nullptr);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    return rec && !pmcore::isDesktopLike(hwnd) && !(rec->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WinSetFocus(HWND, HWND hwnd) { return pmcore::setFocus(hwnd, Qt::OtherFocusReason); }

HWND WinQueryFocus(HWND)
{
    // With no noted window, or a destroyed one, Qt's focus widget decides.
    if (g_focus && pmcore::find(g_focus))
        return g_focus;
    return pmcore::hwndOfWidget(QApplication::focusWidget());
}
