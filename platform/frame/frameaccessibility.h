// The frame's controls for assistive tools (screen readers over AT-SPI):
// the factory that gives each control its accessible object, and the
// notices that tell the tools when a control's name changes.
#pragma once

#include "pmwin.h"

namespace pmframe {

// Installs the factory once per program.
void installAccessibility();
// The frame's state or text changed: the maximize button now says
// "Maximize" or "Restore", the title bar the frame's text.
void controlNamesChanged(HWND frame);

}  // namespace pmframe
