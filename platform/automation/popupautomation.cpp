// The automation seam's pop-up menu and tracking parts.
#include "automation/automationstate.h"

namespace pmauto {

// Stores the test's menu and tracking callbacks in the shared AutomationState and hands back what
// is recorded there; menu and rectangle widgets are held by QPointer, so a destroyed one reads as
// null.
void onPopupMenu(PopupMenuAnswer answer) { state().popupMenuAnswer = std::move(answer); }

const std::vector<PopupMenuSeen>& popupMenus() { return state().popups; }

QWidget* openPopupMenu()
{
    QWidget* menu = state().popupMenu.data();
    // A menu that still exists but is hidden does not count as open.
    return menu && menu->isVisible() ? menu : nullptr;
}

void onTrackRect(std::function<void()> started) { state().trackStarted = std::move(started); }

QWidget* trackingWidget() { return state().tracking.data(); }

}  // namespace pmauto
