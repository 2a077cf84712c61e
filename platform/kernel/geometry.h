// Window rectangles and the one place where PM coordinates (origin lower
// left, y up) meet Qt's (origin upper left, y down). Nothing else in the
// platform flips a y coordinate.
#pragma once

#include "pmtypes.h"

#include <QPoint>
#include <QRect>

struct WindowRecord;

// A rectangle in PM coordinates (lower-left corner and size).
struct PmRect {
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const PmRect&) const = default;
};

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
// The platform moves or sizes a top-level window for the user itself (its
// own tracking where the window manager cannot): the window goes there, and
// that is the place chosen.
void userMovedTo(WindowRecord& rec, const QRect& qtRect);
// Reads back the real position of a window whose reported one may have been
// on its way (see noteUserGeometry), if that is still to be done.
void settleGeometry(WindowRecord& rec);
bool syncing();

// The record follows a rectangle the server reported for this window:
// syncGeometry leaves the window itself alone meanwhile.
bool followingReport(HWND hwnd);
// A normal frame's restore words follow the rectangle chosen for it.
void keepRestoreWords(WindowRecord& rec);
// Sets the record's rectangle and sends WM_SIZE / WM_MOVE as PM does.
void applyRect(WindowRecord& rec, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// ---- placement.cpp: the rectangle chosen and the one shown ----------------

// The program asks for a rectangle (SWP_MOVE and SWP_SIZE of fl). A top-level
// window keeps it as its chosen one and is shown within the screens' reach;
// what the window manager then makes of it is shown, and kept only if the
// user made it.
void requestRect(WindowRecord& rec, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// A top-level window is being shown: the window manager may place it now.
void noteShown(WindowRecord& rec);
// The window manager moves or sizes the window for the user (a title-bar
// drag, a border): it may tell Qt nothing, so the real rectangle is read
// while the pointer is held and once it is let go.
void followSystemMove(WindowRecord& rec);
// The real rectangle of a shown top-level window, read from the server now.
void readBackNow(WindowRecord& rec);
// The rectangle shown for a top-level window whose chosen rectangle is r,
// where the two differ (an outline that starts at a window starts where the
// user sees it); r itself otherwise.
PmRect shownForChosen(const PmRect& r);
// The rectangle the user chose: the chosen one, else the one shown.
PmRect chosenRect(const WindowRecord& rec);
// The user is handling the window (a press or a key on it): what the server
// reports from now on is the user's doing.
void userTookOver(WindowRecord& rec);
// False where the window system does not tell a program where its windows
// are (a native Wayland platform): the stored places are then kept as they are.
bool positionsKnown();

}  // namespace pmcore
