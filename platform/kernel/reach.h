// Keeps top-level windows within the user's reach: a rectangle that would
// show too little of itself inside the screens' work areas is shown moved
// (and sized) into one of them. Only the rectangle shown changes; the one
// the user chose stays in the window record.
#pragma once

#include <QRect>

#include <vector>

namespace pmreach {

// The least a window shows of itself inside a work area, each way.
constexpr int minimumShown = 48;

// Where a window asked for at (x, y, cx, cy), Qt screen coordinates (y
// down), is shown, given the work areas of the screens. Sizes below
// minimumShown become minimumShown unless keepSize (a minimized icon keeps
// its own size); a size beyond the work area becomes the work area's. A
// rectangle that shows less than minimumShown x minimumShown inside every
// work area, or was larger than its work area, is moved the shortest way
// entirely into the nearest one. Any int inputs are safe (no overflow).
QRect shownRect(long long x, long long y, long long cx, long long cy, const std::vector<QRect>& workAreas,
                bool keepSize = false);

// The work areas of the screens Qt has now, in Qt screen coordinates.
std::vector<QRect> workAreas();

}  // namespace pmreach
