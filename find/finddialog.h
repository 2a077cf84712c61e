// The find dialog: where the user edits the four Find settings and runs
// search steps over all notes. Owned by the desktop, so that the notes stay
// usable while it is open.
#pragma once

#include "platform/pmwin.h"

class NoteStore;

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

    NoteStore* store;
    HWND hwnd = 0;
};

MRESULT findDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
