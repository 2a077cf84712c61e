// The X server's bell at a pitch and for a duration of the caller's.
#pragma once

namespace pmx11 {

// Rings the keyboard bell through XKB with this pitch and duration for this
// ring only: the server puts the bell's own settings back after it. False
// when there is no X server or it has no XKB, and nothing rang.
bool ringBell(unsigned pitch, unsigned duration);

}  // namespace pmx11
