// The main window's frame and what it does regardless of how notes are
// listed: new note, exit, and saving placement and notes on close.
#pragma once

#include "platform/pmtypes.h"

class Note;
class NoteStore;

class NoteListFrame {
public:
    NoteListFrame(NoteStore* store, ULONG createFlags);
    // The list window is reached through this base.
    virtual ~NoteListFrame() = default;

    virtual void hide();
    virtual void show(BOOL visible);
    virtual Note* currentNote() = 0;
    virtual void selectFirst() = 0;
    virtual BOOL addEntry(Note* note) = 0;
    virtual BOOL removeEntry(Note* note) = 0;
    virtual void updateEntry(Note* note) = 0;

    void disableUpdate();
    void enableUpdate(BOOL enable);

    HWND frame = 0;
    HWND client = 0;
    NoteStore* store = nullptr;
};

MRESULT noteListFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
