// What a note window does with the user's and the system's messages.
#include "note/note.h"
#include "note/noteappearance.h"
#include "note/notewindow.h"
#include "notelist/aboutbox.h"
#include "notelist/notelistwindow.h"
#include "output/outputdialog.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

namespace {

// Gives null for a client whose window word is not set yet, as with messages sent during creation,
// so callers test the result before using it.
NoteWindow* windowOf(HWND client) { return static_cast<NoteWindow*>(WinQueryWindowPtr(client, QWL_USER)); }

// Runs on both gaining and losing the activation; the low half of mp1 is nonzero on gaining. An
// auto-hiding note is restored on the one and minimized on the other.
void onActivate(NoteWindow* w, MPARAM mp1)
{
    if (w->autoHide) {
        if (SHORT1FROMMP(mp1))
            WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE | SWP_SHOW);
        else
            WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE | SWP_SHOW);
    }
    // The edit control's changed flag gathers all typing since the last activation change, so the
    // list and the task-list title are refreshed once here and not on every key. Clearing the flag
    // keeps the next change of activation from repeating the work.
    if (LONGFROMMR(WinSendMsg(w->edit, MLM_QUERYCHANGED, nullptr, nullptr))) {
        WinSendMsg(w->edit, MLM_SETCHANGED, MPFROMSHORT(FALSE), nullptr);
        w->note->store->listWindow->updateEntry(w->note);
        if (w->taskListEntry)
            w->updateSwitchEntry();
    }
}

void setCheck(HWND menu, USHORT id, bool on)
{
    // The first MIA_CHECKED is the mask of attributes to touch, the second value their new state;
    // TRUE has submenus searched for the id too.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_CHECKED, on ? MIA_CHECKED : 0));
}

// The menu is fetched without naming a note, so every mark is set from this note's switches before
// it pops up. The title bar's mark is inverted: it is checked while titleBarHidden is 0.
void onContextMenu(NoteWindow* w)
{
    HWND menu = noteMenuHandle();
    setCheck(menu, CMD_TITLEBAR, w->titleBarHidden == 0);
    setCheck(menu, CMD_WORDWRAP, w->wordWrap != 0);
    setCheck(menu, CMD_AUTOHIDE, w->autoHide != 0);
    setCheck(menu, CMD_VSCROLL, w->verticalScrollBar != 0);
    setCheck(menu, CMD_HSCROLL, w->horizontalScrollBar != 0);
    setCheck(menu, CMD_TASKLIST, w->taskListEntry != 0);
    // The place is fixed in client coordinates, with the title bar item laid on it; editProc
    // forwards the request without the mouse position.
    WinPopupMenu(w->client, w->client, menu, 150, 150, CMD_TITLEBAR,
                 PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

void onCommand(NoteWindow* w, USHORT id)
{
    NoteStore* store = w->note->store;
    switch (id) {
    case CMD_HIDE:
        WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE | SWP_SHOW);
        break;
    case CMD_CLOSEDELETE:
        // The send runs the whole deletion before it returns, so nothing after it may touch w.
        WinSendMsg(w->client, WM_CLOSE, nullptr, nullptr);
        break;
    case CMD_TITLEBAR:
        w->setTitleBarHidden(w->titleBarHidden == 0);
        break;
    case CMD_VSCROLL:
        // The switch is flipped before the edit control is rebuilt, the same order readState
        // keeps.
        w->verticalScrollBar = (w->verticalScrollBar == 0);
        w->rebuildEditControl();
        break;
    case CMD_HSCROLL:
        w->horizontalScrollBar = (w->horizontalScrollBar == 0);
        w->rebuildEditControl();
        break;
    case CMD_TASKLIST:
        w->taskListEntry = (w->taskListEntry == 0);
        if (w->taskListEntry)
            w->addSwitchEntry();
        else
            WinRemoveSwitchEntry(WinQuerySwitchHandle(w->frame, 0));
        break;
    case CMD_WORDWRAP:
        w->wordWrap = (w->wordWrap == 0);
        WinSendMsg(w->edit, MLM_SETWRAP, MPFROMSHORT(static_cast<USHORT>(w->wordWrap)), nullptr);
        break;
    case CMD_AUTOHIDE:
        w->autoHide = (w->autoHide == 0);
        break;
    case CMD_SAVEASDEFAULT: {
        // The store owns this template, so the old one is freed before it is replaced.
        // captureState leaves taskListEntry at 0, so the template never asks for a task-list
        // entry.
        delete store->defaultAppearance;
        store->defaultAppearance = new NoteAppearance(w);
        break;
    }
    case CMD_PRINTDIALOG: {
        // The notes stay usable while the dialog is open: this one may be
        // deleted before the dialog ends, and then there is nothing to print.
        HWND client = w->client;
        if (store->outputDialog->run() == 0 || !WinIsWindow(0, client))
            break;
        [[fallthrough]];
    }
    case CMD_PRINTQUICK:
        // Reached directly for a quick print, or from the dialog case when it ended nonzero and
        // the note still exists. A null target means nothing is written or closed.
        if (FILE* target = store->outputDialog->openTarget()) {
            store->outputDialog->writeNote(target, w->note);
            store->outputDialog->closeTarget(target);
        }
        break;
    case CMD_NEWNOTE:
        store->newNote();
        break;
    case CMD_SAVEALL:
        store->saveAll();
        break;
    case CMD_PRODUCTINFO:
        showAboutBox(w->client);
        break;
    case CMD_EXIT:
        // Posted, not sent, so that this command returns before the list window starts to close.
        WinPostMsg(store->listWindow->client, WM_CLOSE, nullptr, nullptr);
        break;
    default:
        break;
    }
}

}  // namespace

// Sizing and activation go on to the default procedure after the note's own work, while commands,
// close, drag and menu requests end here. Close in particular must not go on: the default answer
// to WM_CLOSE posts WM_QUIT, which would end the program along with one note.
MRESULT noteWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    NoteWindow* w = windowOf(hwnd);
    switch (msg) {
    case WM_SIZE:
        if (w) {
            // mp2 carries the new client width and height. The edit control is stretched over all
            // of it, and its format rectangle is then told to follow.
            WinSetWindowPos(w->edit, NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_SIZE);
            WinSendMsg(w->edit, MLM_SETFORMATRECT, nullptr, MPFROMLONG(MLFFMTRECT_MATCHWINDOW));
        }
        break;
    case WM_ACTIVATE:
        if (w)
            onActivate(w, mp1);
        break;
    case WM_COMMAND:
        if (w)
            onCommand(w, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        if (w)
            w->note->store->deleteNote(w->note);
        return nullptr;
    case WM_CONTROL:
        return MRFROMLONG(TRUE);
    case WM_BEGINDRAG:
        if (w)
            w->trackMove();
        return nullptr;
    case WM_CONTEXTMENU:
        if (w)
            onContextMenu(w);
        return nullptr;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Subclass procedure of the edit control. Since that control covers the client, drags and menu
// requests land on it and are handed to the owner before the original procedure sees them.
MRESULT editProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    NoteWindow* w = windowOf(owner);
    if (msg == WM_BEGINDRAG || msg == WM_CONTEXTMENU)
        WinSendMsg(owner, msg, nullptr, nullptr);
    // The note may be gone now (a command from its menu deleted it).
    if (!w || !WinIsWindow(0, hwnd))
        return nullptr;
    // w was fetched before the send and may point to a deleted window by then; the WinIsWindow
    // test above is what allows it to be used here.
    return w->oldEditProc(hwnd, msg, mp1, mp2);
}

// Lets the user drag the note by its text area, which is the way to move it while the title bar is
// hidden. A frame at 40,60 of size 100 by 100 is tracked as 40,60,140,160, kept within the
// desktop.
void NoteWindow::trackMove()
{
    TRACKINFO info{};
    info.cxBorder = 1;
    info.cyBorder = 1;
    info.cxGrid = 1;
    info.cyGrid = 1;
    info.cxKeyboard = 8;
    info.cyKeyboard = 8;
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    info.rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    SWP desk{};
    WinQueryWindowPos(HWND_DESKTOP, &desk);
    info.rclBoundary = RECTL{desk.x, desk.y, desk.x + desk.cx, desk.y + desk.cy};
    info.ptlMinTrackSize = POINTL{0, 0};
    info.ptlMaxTrackSize = POINTL{desk.cx, desk.cy};
    info.fs = TF_MOVE | TF_STANDARD | TF_ALLINBOUNDARY;
    // A cancelled drag returns FALSE and leaves the frame where it was. Only the lower left corner
    // is applied; SWP_MOVE ignores the zero sizes.
    if (WinTrackRect(HWND_DESKTOP, NULLHANDLE, &info))
        WinSetWindowPos(frame, NULLHANDLE, info.rclTrack.xLeft, info.rclTrack.yBottom, 0, 0, SWP_MOVE);
}
