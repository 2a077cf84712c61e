// One search step over all notes: the store's search cursor and the search
// in one note's edit control.
#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "find/finddialog.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "platform/pm.h"
#include "store/notestore.h"

#include <algorithm>
#include <cstring>

namespace {

const char* findString(SHORT id)
{
    const char* s = g_profile->getString(id);
    return s ? s : "";
}

// The note with the match comes back (restored from its icon, or from its
// maximized size) and lies above the other notes, just behind the Find
// dialog, which keeps the keys: the next Enter is the dialog's again, never
// a line break typed over the selected match. An auto-hiding note shown so
// is left to the dialog to hide again.
void showMatch(Note* note)
{
    HWND frame = note->window->frame;
    FindDialog* dialog = note->store->findDialog;
    HWND behind = dialog && dialog->hwnd ? dialog->hwnd : HWND_TOP;
    WinSetWindowPos(frame, behind, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_RESTORE);
    if (dialog && note->window->autoHide && WinQueryActiveWindow(HWND_DESKTOP) != frame)
        dialog->noteShown(frame);
}

}  // namespace

int NoteStore::findInNotes(int first)
{
    if (first) {
        searchSlot = 0;
        while (searchSlot < kMaxNotes && !slots[searchSlot])
            ++searchSlot;
        searchPosition = 0;
    }
    for (;;) {
        if (searchSlot >= kMaxNotes) {
            DosBeep(1000, 10);
            return 0;
        }
        // An empty slot is a note deleted since the last step, or a fresh
        // cursor on an empty slot 0.
        Note* note = slots[searchSlot];
        if (note && note->window->searchInNote(searchPosition)) {
            showMatch(note);
            return 1;
        }
        searchPosition = 0;
        ++searchSlot;
        while (searchSlot < kMaxNotes && !slots[searchSlot])
            ++searchSlot;
    }
}

int NoteWindow::searchInNote(LONG& position)
{
    const char* text = findString(SET_FIND_TEXT);
    ULONG flags = MLFSEARCH_SELECTMATCH;
    if (g_profile->getFlag(SET_FIND_CASESENSITIVE))
        flags |= MLFSEARCH_CASESENSITIVE;
    MLE_SEARCHDATA request{};
    request.cb = 26;
    request.pchFind = text;
    // A text too long for the request (only a hand-edited profile holds
    // one) is searched as far as the request reaches.
    request.cchFind = static_cast<SHORT>(std::min<size_t>(std::strlen(text), 0x7FFF));
    request.iptStart = position;
    request.iptStop = -1;
    if (!LONGFROMMR(WinSendMsg(edit, MLM_SEARCH, MPFROMLONG(flags), MPFROMP(&request)))) {
        position = 0;
        return 0;
    }
    if (g_profile->getFlag(SET_FIND_REPLACE))
        WinSendMsg(edit, MLM_INSERT, MPFROMP(findString(SET_FIND_REPLACETEXT)), nullptr);
    position = request.iptStart + 1;
    return 1;
}
