// Where the window system really has a top-level window. Qt can report a
// passing position while a window manager takes a fresh window over.
#pragma once

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

class QWidget;

namespace pmnative {

// The window's top-left on the screen as the X server has it; nothing on
// platforms without one (offscreen), where Qt's figure is the truth.
std::optional<QPoint> topLeft(QWidget* window);
// Whether a pointer button is held down, as the X server has it (also while
// the window manager holds the pointer for a move); false where unknown.
bool buttonsHeld();
// The window's whole rectangle (its top-left on the screen and its size).
std::optional<QRect> rect(QWidget* window);
// The rectangles of many windows, asked for together in one exchange with
// the server; nothing for a window not on it.
std::vector<std::optional<QRect>> rects(const std::vector<QWidget*>& windows);
// For each window, whether the server may have it elsewhere than rects()
// last read it: true unless the server has told of no change since.
std::vector<bool> mayHaveMoved(const std::vector<QWidget*>& windows);
// Whether rect() and rects() can read anything here.
bool placesReadable();

}  // namespace pmnative
