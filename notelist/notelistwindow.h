// The main window: a multiple-selection list with one entry per note, and
// the pop-up menu of commands over the selected notes.
#pragma once

#include "app/windowdata.h"
#include "notelist/notelistframe.h"

class NoteListWindow : public NoteListFrame {
public:
    NoteListWindow(NoteStore* store, const WindowData* placement);

    Note* currentNote() override;
    void selectFirst() override;
    BOOL addEntry(Note* note) override;
    BOOL removeEntry(Note* note) override;
    void updateEntry(Note* note) override;

    void selectAll(BOOL exceptCurrent, BOOL select);
    void selectByVisibility(BOOL shown);
    void invertSelection();
    ULONG forSelected(USHORT command);
    void dispatchCommand(USHORT command);

    PFNWP previousProc = nullptr;
    HWND listBox = 0;
    HWND menu = 0;

private:
    const char* entryText(Note* note);
    LONG indexOf(Note* note);
    char entryBuffer_[51] = {};
};

MRESULT noteListWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
