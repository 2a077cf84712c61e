// The X server's bell at a pitch and for a duration of the caller's.
#pragma once

namespace pmx11 {

// Rings the keyboard bell through XKB with this pitch and duration, then
// puts the keyboard's own bell pitch and duration back. False when there is
// no X server or it has no XKB, and nothing rang.
bool ringBell(unsigned pitch, unsigned duration);

}  // namespace pmx11
