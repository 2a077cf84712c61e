// A note window's geometry, restore rectangle, colours, font and switches:
// the template for new notes and the window part of every note record.
#pragma once

#include "platform/pmtypes.h"

#include <cstdio>

class NoteWindow;

class NoteAppearance {
public:
    NoteAppearance();                       // the built-in defaults
    explicit NoteAppearance(FILE* file);    // read from an appearance block
    explicit NoteAppearance(NoteWindow* window);   // captured from a live note

    BOOL read(FILE* file);
    BOOL write(FILE* file) const;

    SWP swp{};
    SHORT xRestore = 0;
    SHORT yRestore = 0;
    SHORT cxRestore = 100;
    SHORT cyRestore = 100;
    ULONG backgroundColor = 0x00FFFFDD;
    ULONG foregroundColor = 0x00000000;
    char fontNameSize[64] = {};
    LONG titleBarHidden = 1;
    LONG verticalScrollBar = 0;
    LONG horizontalScrollBar = 0;
    LONG wordWrap = 1;
    LONG minimized = 0;
    LONG autoHide = 1;
    LONG reservedFlag = 0;
    LONG taskListEntry = 0;
};
