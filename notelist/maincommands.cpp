// The main menu's commands over the list's selection.
#include "find/finddialog.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "notelist/aboutbox.h"
#include "notelist/notelistwindow.h"
#include "output/outputdialog.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

namespace {

// Gives the next selected index after from, LIT_FIRST starting at the top, or the cursor's index
// for LIT_CURSOR. The cast back to SHORT matters: a reply of 0xFFFF must become -1 to compare
// equal to LIT_NONE.
SHORT querySelection(HWND listBox, SHORT from)
{
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(listBox, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(from)), nullptr)));
}

void select(HWND listBox, LONG index, BOOL on)
{
    WinSendMsg(listBox, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(index)), MPFROMSHORT(static_cast<USHORT>(on)));
}

LONG itemCount(HWND listBox) { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(listBox, LM_QUERYITEMCOUNT, nullptr, nullptr))); }

// flag points at one of w's own scroll bar fields and is set before the rebuild, which reads it to
// choose the style. If the text cannot be copied, the rebuild resets the field to the old
// control's real style, so repeating the command tries again.
void setScrollBar(NoteWindow* w, LONG* flag, LONG on)
{
    if (*flag == on)
        return;
    *flag = on;
    w->rebuildEditControl();
}

}  // namespace

// Commands not listed here fall through without effect. New note and exit are among them:
// noteListWindowProc passes WM_COMMAND on to noteListFrameProc, which handles those two.
void NoteListWindow::dispatchCommand(USHORT command)
{
    switch (command) {
    case CMD_SELECTALL:
        selectAll(FALSE, TRUE);
        break;
    case CMD_SELECTALLBUTCURRENT:
        selectAll(TRUE, TRUE);
        break;
    case CMD_SELECTNONE:
        selectAll(FALSE, FALSE);
        break;
    case CMD_SELECTHIDDEN:
        selectByVisibility(FALSE);
        break;
    case CMD_SELECTSHOWN:
        selectByVisibility(TRUE);
        break;
    case CMD_INVERTSELECTION:
        invertSelection();
        break;
    case CMD_SAVEALL:
        store->saveAll();
        break;
    case CMD_SEL_FIND:
        // Every note is searched; the selection plays no part.
        store->findDialog->run();
        break;
    case CMD_PRODUCTINFO:
        showAboutBox(client);
        break;
    case CMD_SEL_PRINT:
        // The dialog comes first and its answer decides: run returns 0 when cancelled or when an
        // output dialog is already open, and then nothing is printed.
        if (store->outputDialog->run())
            forSelected(command);
        break;
    case CMD_TITLEBAR_ON: case CMD_TITLEBAR_OFF: case CMD_VSCROLL_ON: case CMD_VSCROLL_OFF:
    case CMD_HSCROLL_ON: case CMD_HSCROLL_OFF: case CMD_TASKLIST_YES: case CMD_TASKLIST_NO:
    case CMD_WORDWRAP_ON: case CMD_WORDWRAP_OFF: case CMD_AUTOHIDE_ON: case CMD_AUTOHIDE_OFF:
    case CMD_SEL_SHOW: case CMD_SEL_HIDE: case CMD_SEL_CLOSEDELETE:
        forSelected(command);
        break;
    case CMD_UNDODELETE:
        store->undoDeletion();
        break;
    default:
        break;
    }
}

// The current entry is the one under the cursor, which need not be selected. Its index is read
// before the loop changes the selection.
void NoteListWindow::selectAll(BOOL exceptCurrent, BOOL on)
{
    SHORT cursor = querySelection(listBox, LIT_CURSOR);
    LONG n = itemCount(listBox);
    for (LONG i = 0; i < n; ++i)
        select(listBox, i, on);
    if (exceptCurrent)
        select(listBox, cursor, FALSE);
}

void NoteListWindow::selectByVisibility(BOOL shown)
{
    LONG n = itemCount(listBox);
    for (LONG i = 0; i < n; ++i) {
        auto* note = static_cast<Note*>(
            PVOIDFROMMR(WinSendMsg(listBox, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(i)), nullptr)));
        // Zeroed so that a note without a window has no SWP_MINIMIZE flag and counts as shown.
        SWP swp{};
        if (note && note->window)
            WinQueryWindowPos(note->window->frame, &swp);
        BOOL notMinimized = (swp.fl & SWP_MINIMIZE) == 0;
        // Both sides must be exactly 0 or 1. For a minimized note notMinimized is 0, so it is
        // selected when shown is FALSE and deselected when shown is TRUE.
        select(listBox, i, notMinimized == shown);
    }
}

void NoteListWindow::invertSelection()
{
    LONG n = itemCount(listBox);
    for (LONG i = 0; i < n; ++i) {
        // Asks for the first selected entry after i - 1; getting i back means entry i is selected.
        // Entries already flipped lie before that point and cannot disturb the answer. With only
        // entry 1 of three selected, the replies are 1, 1 and none, so 0 and 2 end up selected and
        // 1 does not.
        SHORT j = querySelection(listBox, i == 0 ? LIT_FIRST : static_cast<SHORT>(i - 1));
        select(listBox, i, j != i);
    }
}

// Walks the selection from top to bottom and applies one command to each note, returning how many
// it handled. The wait pointer is set for the whole run, so every way out has to put the saved
// pointer back.
ULONG NoteListWindow::forSelected(USHORT command)
{
    HPOINTER saved = WinQueryPointer(HWND_DESKTOP);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    LONG i = querySelection(listBox, LIT_FIRST);
    ULONG count = 0;
    FILE* target = nullptr;
    // The target is opened once, so all selected notes go to the same output. With nothing
    // selected it is not opened at all.
    if (command == CMD_SEL_PRINT && i != LIT_NONE) {
        target = store->outputDialog->openTarget();
        if (!target) {
            WinSetPointer(HWND_DESKTOP, saved);
            return 0;
        }
    }
    // Every note closed here is one deletion, which comes back whole.
    if (command == CMD_SEL_CLOSEDELETE)
        store->beginDeletion();
    // A break out of this loop still reaches the code below, which pairs endDeletion with
    // beginDeletion, closes the target and restores the pointer.
    while (i != LIT_NONE) {
        auto* note = static_cast<Note*>(
            PVOIDFROMMR(WinSendMsg(listBox, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(i)), nullptr)));
        if (!note || !note->window)
            break;
        NoteWindow* w = note->window;
        ++count;
        switch (command) {
        case CMD_SEL_SHOW:
            WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE | SWP_SHOW);
            break;
        case CMD_SEL_HIDE:
            // Hiding a note means minimizing it, which is the same test selectByVisibility uses.
            WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE | SWP_SHOW);
            break;
        case CMD_SEL_CLOSEDELETE:
            // A note that could not be kept stays, and the search goes on past it.
            if (store->deleteNote(note))
                --i;
            break;
        case CMD_TITLEBAR_ON:
            w->setTitleBarHidden(FALSE);
            break;
        case CMD_TITLEBAR_OFF:
            w->setTitleBarHidden(TRUE);
            break;
        case CMD_VSCROLL_ON:
        case CMD_VSCROLL_OFF:
            setScrollBar(w, &w->verticalScrollBar, command == CMD_VSCROLL_ON);
            break;
        case CMD_HSCROLL_ON:
        case CMD_HSCROLL_OFF:
            setScrollBar(w, &w->horizontalScrollBar, command == CMD_HSCROLL_ON);
            break;
        case CMD_TASKLIST_YES:
            // Acts only on a real change, so repeating the command does not add a second entry for
            // the same note.
            if (w->taskListEntry != 1) {
                w->taskListEntry = 1;
                w->addSwitchEntry();
            }
            break;
        case CMD_TASKLIST_NO:
            if (w->taskListEntry != 0) {
                w->taskListEntry = 0;
                WinRemoveSwitchEntry(WinQuerySwitchHandle(w->frame, 0));
            }
            break;
        case CMD_WORDWRAP_ON:
        case CMD_WORDWRAP_OFF:
            w->wordWrap = command == CMD_WORDWRAP_ON;
            WinSendMsg(w->edit, MLM_SETWRAP, MPFROMSHORT(static_cast<USHORT>(w->wordWrap)), nullptr);
            break;
        case CMD_AUTOHIDE_ON:
        case CMD_AUTOHIDE_OFF:
            w->autoHide = command == CMD_AUTOHIDE_ON;
            break;
        case CMD_SEL_PRINT:
            store->outputDialog->writeNote(target, note);
            break;
        default:
            break;
        }
        // Deleting entry 0 leaves i at -1, and the search then starts again from the top.
        i = i < 0 ? querySelection(listBox, LIT_FIRST) : querySelection(listBox, static_cast<SHORT>(i));
    }
    if (command == CMD_SEL_CLOSEDELETE)
        store->endDeletion();
    if (target)
        store->outputDialog->closeTarget(target);
    WinSetPointer(HWND_DESKTOP, saved);
    return count;
}
