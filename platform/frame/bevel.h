// The one-pixel light and dark edges of the frame's controls.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace pmframe {

// Draws the top and left edges of r in `light`, then the bottom and right
// edges in `dark`, as four filled rectangles: a line through the painter's
// clip region costs many times a rectangle.
void drawBevel(QPainter& p, const QRect& r, const QColor& light, const QColor& dark);

}  // namespace pmframe
