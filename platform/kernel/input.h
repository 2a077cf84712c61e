// Mouse and keyboard as PM maps them: button 2 pressed and moved gives
// WM_BEGINDRAG; button 2 clicked, the Menu key or Shift+F10 gives
// WM_CONTEXTMENU. Both go to the window's procedure chain.
#pragma once

class QPoint;
class QWidget;

namespace pminput {

// Watches a widget (and, for scroll areas, its viewport) for the gestures.
void install(QWidget* widget);

// While a window handles the WM_BEGINDRAG of a button-2 drag: where the
// button went down and where the pointer was when the drag was recognised,
// in Qt's global coordinates. A tracking loop started then follows the
// pointer's whole way from the press. False at any other time.
bool dragPoints(QPoint* pressed, QPoint* recognised);

}  // namespace pminput
