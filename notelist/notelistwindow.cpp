/*
 * Shows the notes as entries of a list box that fills the client window and turns user actions
 * into commands. The base class creates the frame and client; the constructor then subclasses the
 * client, so messages pass through noteListWindowProc before most of them go on to the frame's
 * procedure. Each entry carries its Note pointer as the item handle, and that handle is how
 * entries and notes are matched in both directions. Placement and look are kept as two separate
 * profile records, one for the frame and one for the list box.
 */
#include "notelist/notelistwindow.h"
#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "app/windowhelpers.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "platform/pm.h"
#include "resources/ids.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr ULONG kListFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON
    | FCF_SHELLPOSITION | FCF_ICON | FCF_ACCELTABLE;

SHORT toIndex(MRESULT r) { return static_cast<SHORT>(SHORT1FROMMR(r)); }

}  // namespace

NoteListWindow::NoteListWindow(NoteStore* store, const WindowData* placement)
    : NoteListFrame(store, kListFlags)
{
    // Needs the client made by the base constructor. The procedure returned here is the one
    // noteListWindowProc passes messages on to.
    previousProc = WinSubclassWindow(client, noteListWindowProc);
    WinSetAccelTable(g_hab, WinLoadAccelTable(g_hab, NULLHANDLE, ID_MAINKEYS), frame);
    menu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, ID_MAINMENU);
    MENUITEM item{};
    // Fetches the submenu's window handle into item. TRUE makes the search include submenus, and
    // the loop below needs that handle to reach the cascades.
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(CMD_FORSELECTED, TRUE), MPFROMP(&item));
    // Pairs of a cascade entry and the command it runs by default when the entry itself is chosen.
    const USHORT cascades[][2] = {
        {CMD_CASCADE_TITLEBAR, CMD_TITLEBAR_ON}, {CMD_CASCADE_VSCROLL, CMD_VSCROLL_ON},
        {CMD_CASCADE_HSCROLL, CMD_HSCROLL_ON},   {CMD_CASCADE_TASKLIST, CMD_TASKLIST_YES},
        {CMD_CASCADE_WORDWRAP, CMD_WORDWRAP_ON}, {CMD_CASCADE_AUTOHIDE, CMD_AUTOHIDE_ON},
    };
    for (auto& c : cascades)
        makeConditionalCascade(item.hwndSubMenu, c[0], c[1]);

    // Created at 1 by 1, because the WM_SIZE caused by placing the frame below stretches it over
    // the client. LS_NOADJUSTPOS lets it take that exact size instead of rounding to whole rows.
    listBox = WinCreateWindow(client, WC_LISTBOX, nullptr, WS_VISIBLE | LS_MULTIPLESEL | LS_NOADJUSTPOS, 0, 0, 1, 1,
                              client, HWND_TOP, ID_NOTELIST, nullptr, nullptr);
    auto* look = static_cast<const WindowData*>(g_profile->getData(SET_NOTELIST_WD2, nullptr));
    if (!look)
        look = &g_defaultWindowData;
    ULONG background = look->backgroundColor, foreground = look->foregroundColor;
    WinSetPresParam(listBox, PP_BACKGROUNDCOLOR, 4, &background);
    WinSetPresParam(listBox, PP_FOREGROUNDCOLOR, 4, &foreground);
    char font[32] = {};
    // Copies 31 bytes into a zeroed array of 32, so the name is terminated even if the stored one
    // fills all 31.
    std::memcpy(font, look->fontNameSize, 31);
    WinSetPresParam(listBox, PP_FONTNAMESIZE, 31, font);

    ULONG flags = SWP_SIZE | SWP_MOVE | SWP_SHOW;
    LONG x = placement->swp.x, y = placement->swp.y, cx = placement->swp.cx, cy = placement->swp.cy;
    if (placement->swp.fl & SWP_MINIMIZE) {
        flags |= SWP_MINIMIZE;
    } else if ((placement->swp.fl & SWP_MAXIMIZE) && placement->cxRestore > 0 && placement->cyRestore > 0) {
        // A maximized window's own rectangle is the screen's; it comes up
        // normal-sized, at the rectangle it would have restored to.
        x = placement->xRestore;
        y = placement->yRestore;
        cx = placement->cxRestore;
        cy = placement->cyRestore;
    }
    WinSetWindowPos(frame, NULLHANDLE, x, y, cx, cy, flags);
    // Written after the frame is placed, because minimizing stores a restore rectangle of its own.
    // A list that starts as an icon then opens at its former place.
    WinSetWindowUShort(frame, QWS_XRESTORE, static_cast<USHORT>(placement->xRestore));
    WinSetWindowUShort(frame, QWS_YRESTORE, static_cast<USHORT>(placement->yRestore));
    WinSetWindowUShort(frame, QWS_CXRESTORE, static_cast<USHORT>(placement->cxRestore));
    WinSetWindowUShort(frame, QWS_CYRESTORE, static_cast<USHORT>(placement->cyRestore));
}

// The text lives in entryBuffer_, or at a point inside it, and the next call overwrites it.
// Callers hand it to the list box at once and do not keep the pointer. The buffer of 51 bytes
// limits an entry to 50 bytes plus the terminator.
const char* NoteListWindow::entryText(Note* note)
{
    if (note->window)
        return note->window->firstLine(entryBuffer_, sizeof(entryBuffer_));
    std::snprintf(entryBuffer_, sizeof(entryBuffer_), "Note %d", note->number);
    return entryBuffer_;
}

// Compares item handles, not texts, since two notes may begin with the same line. Gives -1 for a
// note that has no entry.
LONG NoteListWindow::indexOf(Note* note)
{
    LONG n = LONGFROMMR(WinSendMsg(listBox, LM_QUERYITEMCOUNT, nullptr, nullptr));
    for (LONG i = 0; i < n; ++i)
        if (WinSendMsg(listBox, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(i)), nullptr) == note)
            return i;
    return -1;
}

Note* NoteListWindow::currentNote()
{
    // Asks for the entry under the cursor, which in a multiple-selection list is independent of
    // what is selected.
    SHORT index = toIndex(WinSendMsg(listBox, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_CURSOR)), nullptr));
    auto* note = static_cast<Note*>(
        PVOIDFROMMR(WinSendMsg(listBox, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(index)), nullptr)));
    if (!note)
        errorBox("ERROR", "Missing note handle (Index %lu)", static_cast<unsigned long>(static_cast<ULONG>(index)));
    return note;
}

void NoteListWindow::selectFirst() { WinSendMsg(listBox, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE)); }

BOOL NoteListWindow::addEntry(Note* note)
{
    const char* text = entryText(note);
    SHORT index = toIndex(WinSendMsg(listBox, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(text)));
    // Links the entry to its note. Without the handle, indexOf could not find the entry and
    // commands on the selection would get no note from it.
    WinSendMsg(listBox, LM_SETITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(index)), MPFROMP(note));
    return TRUE;
}

BOOL NoteListWindow::removeEntry(Note* note)
{
    LONG index = indexOf(note);
    if (index >= 0)
        WinSendMsg(listBox, LM_DELETEITEM, MPFROMSHORT(static_cast<USHORT>(index)), nullptr);
    // Also TRUE when the note had no entry, so removing one twice is harmless.
    return TRUE;
}

void NoteListWindow::updateEntry(Note* note)
{
    const char* text = entryText(note);
    LONG index = indexOf(note);
    if (index >= 0)
        WinSendMsg(listBox, LM_SETITEMTEXT, MPFROMSHORT(static_cast<USHORT>(index)), MPFROMP(text));
}

MRESULT noteListWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Cast in two steps because the base constructor stored the pointer as a NoteListFrame; the
    // void pointer must first go back to that type before it is narrowed to the derived class.
    auto* self = static_cast<NoteListWindow*>(static_cast<NoteListFrame*>(WinQueryWindowPtr(hwnd, QWL_USER)));
    if (!self)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SIZE:
        // mp2 carries the client's new width and height, and the list box follows them.
        WinSetWindowPos(self->listBox, NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_SIZE);
        break;
    case WM_CONTROL:
        // LN_ENTER comes from a double click or the Enter key. The note's window is restored if
        // minimized, then activated.
        if (SHORT2FROMMP(mp1) == LN_ENTER)
            if (Note* note = self->currentNote())
                WinSetWindowPos(note->window->frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE | SWP_SHOW);
        return nullptr;
    case WM_CONTEXTMENU:
        WinPopupMenu(hwnd, hwnd, self->menu, 150, 150, CMD_NEWNOTE,
                     PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
        return nullptr;
    case WM_CLOSE:
    case WM_QUIT:
    case WM_SAVEAPPLICATION: {
        // Stores the list box's look under its own key, then breaks rather than returns: the
        // frame's procedure must still store the placement and save the notes.
        WindowData block{};
        captureWindowData(self->listBox, &block);
        g_profile->setData(SET_NOTELIST_WD2, &block, sizeof(block));
        break;
    }
    case WM_COMMAND:
        // Runs the list's commands first; the call at the end then lets the frame's procedure
        // handle new note and exit.
        self->dispatchCommand(SHORT1FROMMP(mp1));
        break;
    default:
        break;
    }
    return self->previousProc(hwnd, msg, mp1, mp2);
}
