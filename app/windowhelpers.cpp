/*
 * Wraps window-manager calls that would otherwise be repeated: formatting and showing an error,
 * setting up a cascade menu, and reading a window's state into a WindowData block. The functions
 * keep no state of their own between calls.
 */
#include "app/windowhelpers.h"
#include "app/globals.h"
#include "platform/pm.h"

#include <cstdarg>
#include <cstdio>

void errorBox(PCSZ title, PCSZ format, ...)
{
    // 400 characters and the terminator; vsnprintf cuts longer text and still ends it.
    char buffer[401];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    WinMessageBox(HWND_DESKTOP, WinQueryActiveWindow(HWND_DESKTOP), buffer, title, 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
}

void makeConditionalCascade(HWND menu, USHORT cascadeItemId, USHORT defaultItemId)
{
    MENUITEM item{};
    // The menu fills item, whose hwndSubMenu the calls below need; if the id is not found, nothing
    // is changed.
    if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(cascadeItemId, TRUE), MPFROMP(&item)))
        return;
    // The same constant serves as value and mask, so the other style bits stay as they are.
    WinSetWindowBits(item.hwndSubMenu, QWL_STYLE, MS_CONDITIONALCASCADE, MS_CONDITIONALCASCADE);
    WinSendMsg(item.hwndSubMenu, MM_SETDEFAULTITEMID, MPFROMSHORT(defaultItemId), nullptr);
}

BOOL captureWindowData(HWND hwnd, WindowData* block)
{
    // On FALSE the block has not been touched.
    if (!WinIsWindow(g_hab, hwnd) || !block)
        return FALSE;
    WinQueryWindowPos(hwnd, &block->swp);
    block->xRestore = static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_XRESTORE));
    block->yRestore = static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_YRESTORE));
    block->cxRestore = static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_CXRESTORE));
    block->cyRestore = static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_CYRESTORE));
    block->xMinimize = static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_XMINIMIZE));
    block->yMinimize = static_cast<SHORT>(WinQueryWindowUShort(hwnd, QWS_YMINIMIZE));
    ULONG id = 0;
    WinQueryPresParam(hwnd, PP_FOREGROUNDCOLOR, 0, &id, 4, &block->foregroundColor, 0);
    WinQueryPresParam(hwnd, PP_BACKGROUNDCOLOR, 0, &id, 4, &block->backgroundColor, 0);
    // One byte less than the 32-byte field, so its last byte stays as the caller set it.
    WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &id, 31, block->fontNameSize, 0);
    return TRUE;
}
