// The find dialog: where the user edits the four Find settings and runs
// search steps over all notes. Owned by the desktop, so that the notes stay
// usable while it is open.
#pragma once

#include "platform/pmwin.h"
#include "store/notestore.h"

// Sent by the find dialog to itself: copy the controls into the settings.
constexpr ULONG UM_STORESETTINGS = WM_USER + 1001;

class FindDialog {
public:
    explicit FindDialog(NoteStore* store)
        : store(store)
    {
    }

    // Runs the dialog until Cancel, Escape or its Close; returns 0. While it
    // runs, a second call brings it to the front.
    int run();
    // A step showed this auto-hiding note without activating it: it hides
    // again as soon as a window other than the dialog is activated.
    void noteShown(HWND frame);
    // Hides the auto-hiding notes the steps showed, but the one now active,
    // which its own auto-hide takes care of.
    void hideShownNotes();

    NoteStore* store;
    HWND hwnd = 0;
    // The frames of the auto-hiding notes that steps showed and that have
    // not hidden since; at most one per note.
    HWND shownNotes[kMaxNotes] = {};
    int shownCount = 0;
};

MRESULT findDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
