// Mouse and keyboard as PM maps them: button 2 pressed and moved gives
// WM_BEGINDRAG; button 2 clicked, the Menu key or Shift+F10 gives
// WM_CONTEXTMENU. Both go to the window's procedure chain.
#pragma once

class QWidget;

namespace pminput {

// Watches a widget (and, for scroll areas, its viewport) for the gestures.
void install(QWidget* widget);

}  // namespace pminput
