// The automation seam's pop-up menu and tracking parts.
#include "automation/automationstate.h"
#include "menus/popupmenu.h"
#include "frame/trackrect.h"

namespace pmauto {

void onPopupMenu(PopupMenuAnswer answer) { state().popupMenuAnswer = std::move(answer); }

const std::vector<PopupMenuSeen>& popupMenus() { return state().popups; }

QWidget* openPopupMenu()
{
    PopupMenu* menu = PopupMenu::current();
    return menu && menu->isVisible() ? menu : nullptr;
}

void onTrackRect(std::function<void()> started) { state().trackStarted = std::move(started); }

QWidget* trackingWidget() { return TrackRectWidget::current(); }

}  // namespace pmauto
