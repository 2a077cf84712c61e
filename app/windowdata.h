// The 88-byte block of a window's placement, colours and font, stored byte
// for byte in the Notelist settings.
#pragma once

#include "platform/pmtypes.h"

#include <cstddef>

#pragma pack(push, 1)
struct WindowData {
    SWP swp;
    SHORT xRestore;
    SHORT yRestore;
    SHORT cxRestore;
    SHORT cyRestore;
    SHORT xMinimize;
    SHORT yMinimize;
    ULONG foregroundColor;
    ULONG backgroundColor;
    char fontNameSize[32];
};
#pragma pack(pop)

static_assert(sizeof(WindowData) == 88, "WindowData is stored as exactly 88 bytes");
static_assert(offsetof(WindowData, xRestore) == 36);
static_assert(offsetof(WindowData, xMinimize) == 44);
static_assert(offsetof(WindowData, foregroundColor) == 48);
static_assert(offsetof(WindowData, backgroundColor) == 52);
static_assert(offsetof(WindowData, fontNameSize) == 56);
