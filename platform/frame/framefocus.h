// The focus window of a frame: a frame remembers which of its windows had
// the keyboard focus last and gives the focus back to it when it becomes
// active; the first time, and when that window is gone, to the first window
// inside the client that takes the focus.
#pragma once

#include "pmwin.h"

namespace pmframe {

// Follows Qt's focus changes into the frames' remembered focus windows.
void watchFocus();
// Gives the focus to the frame's focus window (WM_ACTIVATE of the frame).
void restoreFocus(HWND frame);

}  // namespace pmframe
