// The window of one note: a frame whose client is covered by an edit
// control holding the text. Colours and font live in the edit control.
#pragma once

#include "platform/pmwin.h"

#include <cstdio>

class Note;
class NoteAppearance;

class NoteWindow {
public:
    NoteWindow(Note* note, const NoteAppearance* appearance);
    NoteWindow(Note* note, FILE* file);

    void initFrame(Note* note);
    void rebuildEditControl();
    // A newly allocated copy of the whole text with a zero byte behind it;
    // *length (when asked) is its size in bytes, which counts any zero bytes
    // the text itself holds. Null when no copy can be had.
    char* queryText(ULONG* length = nullptr);
    char* firstLine(char* buffer, ULONG size);

    void setTitleBarHidden(BOOL hide);
    void setAppearance(ULONG background, ULONG foreground, const char* font);
    void queryAppearance(ULONG* background, ULONG* foreground, char* font);
    void addSwitchEntry();
    void updateSwitchEntry();
    BOOL writeState(FILE* file);
    BOOL readState(FILE* file);
    void captureState(NoteAppearance* appearance);
    void trackMove();
    // Searches the edit control from position for the Find text (and
    // replaces the match, with replacing on): on a match 1, position one past
    // the match's start; else 0, position 0 (find/searchstep.cpp).
    int searchInNote(LONG& position);

    PFNWP oldEditProc = nullptr;
    HWND frame = 0;
    HWND client = 0;
    HWND sysMenu = 0;
    HWND titleBar = 0;
    HWND minMax = 0;
    HWND edit = 0;
    Note* note = nullptr;
    LONG titleBarHidden = 0;
    LONG verticalScrollBar = 0;
    LONG horizontalScrollBar = 0;
    LONG wordWrap = 0;
    LONG autoHide = 0;
    LONG reservedFlag = 0;
    LONG taskListEntry = 0;

private:
    LONG titleBarHeight();
    void place(LONG x, LONG y, LONG cx, LONG cy, LONG minimized, LONG hiddenTitleBar, SHORT xRestore,
               SHORT yRestore, SHORT cxRestore, SHORT cyRestore, LONG t);
    void fillSwitchControl(SWCNTRL* control, PID process);
};

// The note window's procedures.
MRESULT noteWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT editProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The pop-up menu shared by all note windows (menu 2), once loaded.
HWND noteMenuHandle();
