// Holder of the output dialog: the store whose notes it puts out and the
// dialog's window while it runs.
#pragma once

#include "platform/pmtypes.h"

class NoteStore;

class OutputDialog {
public:
    explicit OutputDialog(NoteStore* store)
        : store(store)
    {
    }

    NoteStore* store;
    HWND hwnd = 0;
};
