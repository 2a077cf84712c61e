// The recording owner window.
#include "support/ownerwindow.h"

#include "platform/pm.h"

namespace {

MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Recorded before the default handling, so messages which that handling sends to this window
    // come later in the log.
    OwnerWindow::log().record(hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

MessageLog& OwnerWindow::log()
{
    static MessageLog seen;
    return seen;
}

HWND OwnerWindow::create(LONG x, LONG y, LONG cx, LONG cy, USHORT id)
{
    destroy();
    WinRegisterClass(0, "test.owner", ownerProc, 0, 4);
    hwnd_ = WinCreateWindow(HWND_DESKTOP, "test.owner", "", WS_VISIBLE, x, y, cx, cy, 0, HWND_TOP, id, nullptr, nullptr);
    // Drops what arrived during creation. The log is shared, so this also empties it for any other
    // OwnerWindow.
    log().clear();
    return hwnd_;
}

void OwnerWindow::destroy()
{
    if (hwnd_ && WinIsWindow(0, hwnd_))
        WinDestroyWindow(hwnd_);
    hwnd_ = 0;
}
