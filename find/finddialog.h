// Holder of the find dialog: the store it searches and the dialog's window
// while it runs.
#pragma once

#include "platform/pmtypes.h"

class NoteStore;

class FindDialog {
public:
    explicit FindDialog(NoteStore* store)
        : store(store)
    {
    }

    NoteStore* store;
    HWND hwnd = 0;
};
