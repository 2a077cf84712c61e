// One sticky note: its number and the window that holds everything else.
#pragma once

#include "platform/pmtypes.h"

#include <cstdio>

class NoteAppearance;
class NoteStore;
class NoteWindow;

class Note {
public:
    Note(NoteStore* store, const NoteAppearance* appearance);
    // Reads one note record at the file's position; loadedOk tells whether
    // the record was complete.
    Note(NoteStore* store, FILE* file, char* buffer, ULONG bufferSize);
    ~Note();

    // Writes the note record; FALSE when the text could not be obtained.
    BOOL write(FILE* file);

    USHORT number = 0;
    LONG loadedOk = 0;
    NoteWindow* window = nullptr;
    NoteStore* store = nullptr;
    // Set when the file ended exactly where this record would have begun:
    // the previous record was the last one, nothing is damaged.
    LONG atEndOfFile = 0;
};
