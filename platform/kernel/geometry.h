// Window rectangles and the one place where PM coordinates (origin lower
// left, y up) meet Qt's (origin upper left, y down). Nothing else in the
// platform flips a y coordinate.
#pragma once

#include "pmtypes.h"

#include <QPoint>
#include <QRect>

struct WindowRecord;

namespace pmcore {

// Screen coordinates: a PM desktop point as a Qt global point, and back.
QPoint qtScreenPoint(LONG x, LONG y);
POINTL pmScreenPoint(QPoint global);
// A PM desktop rectangle as a Qt screen rectangle (at least 1 x 1).
QRect qtScreenRect(const RECTL& r);
// A pointer movement on the screen as a PM movement (y up).
POINTL pmDelta(QPoint qtDelta);

// A window's rectangle in its parent's Qt coordinates.
QRect qtRectOf(const WindowRecord& rec);
// The point (x, y) of a window (origin lower left) in Qt screen coordinates,
// from the window records: a window manager may not have told Qt yet where
// a freshly shown window is.
QPoint screenPoint(const WindowRecord& rec, LONG x, LONG y);
// The window's lower-left corner in PM desktop coordinates.
POINTL pmScreenOrigin(const WindowRecord& rec);
// The pixel at a window's Qt position, as PM counts it (row 0 at the bottom).
POINTL pmPixelOf(const WindowRecord& rec, QPoint local);

// Pushes the record's rectangle (PM coordinates) and its children's to Qt.
void syncGeometry(WindowRecord& rec);
void syncVisibility(WindowRecord& rec);
// The Qt side reports a move or resize the user made (through the window
// manager): update the record and tell the window procedure.
void noteUserGeometry(WindowRecord& rec, const QRect& qtRect);
// Reads back the real position of a window whose reported one may have been
// on its way (see noteUserGeometry), if that is still to be done.
void settleGeometry(WindowRecord& rec);
bool syncing();

// Sets the record's rectangle and sends WM_SIZE / WM_MOVE as PM does.
void applyRect(WindowRecord& rec, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);

}  // namespace pmcore
