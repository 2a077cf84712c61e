// Title bar, colours and font, and the task-list entry of a note window.
#include "note/note.h"
#include "note/notewindow.h"
#include "platform/pm.h"

#include <cstdio>
#include <cstring>

// Takes the frame controls away or puts them back while the frame's outer height stays the same.
// The frame rectangle is turned into a client rectangle under the old controls and back under the
// new ones, and d makes up the difference. With a frame 100 high and a title bar of 20, borders
// aside, hiding goes from 100 to a client of 80, back to 80, and plus 20 to 100 again.
void NoteWindow::setTitleBarHidden(BOOL hide)
{
    // Asked before updates are switched off, because WinEnableWindowUpdate changes the very state
    // this reads. The answer decides at the end whether the frame is shown again.
    BOOL visible = WinIsWindowVisible(frame);
    if (titleBarHidden == static_cast<LONG>(hide))
        return;
    titleBarHidden = hide;

    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    BOOL maximized = (swp.fl & SWP_MAXIMIZE) != 0;
    WinEnableWindowUpdate(frame, FALSE);
    RECTL rect{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    WinCalcFrameRect(frame, &rect, TRUE);

    LONG d;
    if (hide) {
        d = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
        // The controls are parked under the object window, not destroyed, so the same handles can
        // be given back to the frame later.
        WinSetParent(sysMenu, HWND_OBJECT, FALSE);
        WinSetParent(titleBar, HWND_OBJECT, FALSE);
        WinSetParent(minMax, HWND_OBJECT, FALSE);
    } else {
        d = -WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
        WinSetParent(sysMenu, frame, TRUE);
        WinSetParent(titleBar, frame, TRUE);
        WinSetParent(minMax, frame, TRUE);
        // A parked title bar missed any change of activation, so an active frame has to highlight
        // it by hand.
        if (WinQueryActiveWindow(WinQueryWindow(frame, QW_PARENT)) == frame)
            WinSendMsg(WinWindowFromID(frame, FID_TITLEBAR), TBM_SETHILITE, MPFROMSHORT(TRUE), nullptr);
    }
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON), nullptr);
    WinCalcFrameRect(frame, &rect, FALSE);
    LONG width = rect.xRight - rect.xLeft;
    LONG height = rect.yTop - rect.yBottom;
    WinSetWindowPos(frame, NULLHANDLE, rect.xLeft, rect.yBottom, width, height + d, SWP_SIZE | SWP_MOVE);
    if (maximized)
        WinSetWindowPos(frame, NULLHANDLE, rect.xLeft, rect.yBottom, width, height,
                        SWP_MAXIMIZE | SWP_SIZE | SWP_MOVE);
    WinEnableWindowUpdate(frame, TRUE);
    if (visible)
        WinShowWindow(frame, TRUE);
}

void NoteWindow::setAppearance(ULONG background, ULONG foreground, const char* font)
{
    // The array starts zeroed and at most 63 bytes are copied, so the name stays terminated; a
    // null font becomes an empty one.
    char buffer[64] = {};
    std::strncpy(buffer, font ? font : "", sizeof(buffer) - 1);
    WinSetPresParam(edit, PP_BACKGROUNDCOLOR, 4, &background);
    WinSetPresParam(edit, PP_FOREGROUNDCOLOR, 4, &foreground);
    WinSetPresParam(edit, PP_FONTNAMESIZE, 61, buffer);
}

// font must have room for 61 bytes. The results of the queries are not checked, so the caller
// presets what should stand when a parameter is absent, as captureState does with the font.
void NoteWindow::queryAppearance(ULONG* background, ULONG* foreground, char* font)
{
    ULONG id = 0;
    WinQueryPresParam(edit, PP_BACKGROUNDCOLOR, 0, &id, 4, background, 0);
    WinQueryPresParam(edit, PP_FOREGROUNDCOLOR, 0, &id, 4, foreground, 0);
    WinQueryPresParam(edit, PP_FONTNAMESIZE, 0, &id, 61, font, 0);
}

void NoteWindow::fillSwitchControl(SWCNTRL* control, PID process)
{
    std::memset(control, 0, sizeof(*control));
    control->hwnd = frame;
    control->idProcess = process;
    control->uchVisibility = SWL_VISIBLE;
    control->fbJump = SWL_JUMPABLE;
    // Note sets its window pointer only after the NoteWindow constructor has returned. An entry
    // added during construction, before any text is loaded, therefore gets the number as its
    // title.
    if (!note->window) {
        std::snprintf(control->szSwtitle, sizeof(control->szSwtitle), "Note %d", note->number);
    } else {
        char line[51];
        std::snprintf(control->szSwtitle, sizeof(control->szSwtitle), "%s", firstLine(line, sizeof(line)));
    }
}

// Leaves taskListEntry alone: callers set it first, and updateSwitchEntry relies on it to know
// that there is an entry to change.
void NoteWindow::addSwitchEntry()
{
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(frame, &pid, &tid);
    SWCNTRL control;
    fillSwitchControl(&control, pid);
    WinAddSwitchEntry(&control);
}

void NoteWindow::updateSwitchEntry()
{
    if (!taskListEntry)
        return;
    HSWITCH handle = WinQuerySwitchHandle(frame, 0);
    SWCNTRL control;
    fillSwitchControl(&control, 0);
    WinChangeSwitchEntry(handle, &control);
}
