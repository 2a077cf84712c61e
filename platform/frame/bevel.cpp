/*
 * Paints one-pixel edges just inside a rectangle, and nothing for an empty one.
 */
#include "frame/bevel.h"

#include <QPainter>

namespace pmframe {

void drawBevel(QPainter& p, const QRect& r, const QColor& light, const QColor& dark)
{
    if (r.isEmpty())
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
    // Filled after the light edges, so dark takes the top-right and bottom-left corners.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dark);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), dark);
}

}  // namespace pmframe
