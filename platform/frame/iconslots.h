// Where the icons of minimized frames lie: a row of slots from the lower left
// of the work area (the screen less the desktop's panels), upward row by row.
#pragma once

#include "kernel/wincore.h"

namespace pmiconslots {

// The lower-left corner of the icon of a frame being minimized: the frame's
// QWS_XMINIMIZE / QWS_YMINIMIZE when its program set them; else its slot of
// an earlier minimize when that is still free, or the first free slot. A
// slot is free where no other icon lies and no shown top-level frame (the
// main window, a note, a dialog) covers any of it; when every slot inside
// the work area is covered, the first one without an icon. Writes the
// chosen place to the two words.
POINTL place(WindowRecord& rec);

}  // namespace pmiconslots
