// Accelerator tables: the keys of a frame that post commands to its client,
// wherever in the frame the keyboard focus is.
#pragma once

#include "pmwin.h"

namespace pmaccel {

// Gives the frame the table loaded from resource id (FCF_ACCELTABLE).
void attachFromResource(HWND frame, ULONG id);

}  // namespace pmaccel
