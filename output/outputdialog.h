// The output dialog, which edits the Print settings, and the output
// writer, which puts notes out as plain text to a file or a device.
#pragma once

#include "platform/pmtypes.h"

#include <cstdio>

class Note;
class NoteStore;

class OutputDialog {
public:
    explicit OutputDialog(NoteStore* store)
        : store(store)
    {
    }

    // 1 when the user ended the dialog with "Output", else 0. While the
    // dialog is open, a second call brings it to the front and returns 0.
    int run();
    // 1 when the user picked a file, now in Print/Filename.
    int chooseFile();

    // The target the Print settings choose, opened for writing; null (after
    // an error box) when it cannot be opened.
    FILE* openTarget();
    int writeNote(FILE* target, Note* note);
    // Closes the target; a write or close error is shown with the target's
    // name and the system's reason. FALSE on such an error.
    BOOL closeTarget(FILE* target);

    NoteStore* store;
    HWND hwnd = 0;

private:
    char targetName_[261] = {};
};

MRESULT outputDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
