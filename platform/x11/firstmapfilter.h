// Keeps Qt from reading a window's _NET_WM_STATE back after the writes made
// to it before its first map, which tell Qt nothing: each read is a round
// trip to the X server, and a note window made two of them.
#pragma once

#include <cstdint>

namespace pmx11 {

// The window's state was just written with the task-bar hint, and Qt will
// write it once more as it maps the window. The two PropertyNotify events
// those writes cause are dropped; nothing after the first map is.
// stateAtom is _NET_WM_STATE.
void dropStateNotesBeforeFirstMap(uint32_t window, uint32_t stateAtom);

}  // namespace pmx11
