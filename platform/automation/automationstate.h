// What the automation seam holds; used by the modal services.
#pragma once

#include "automation/automation.h"

#include <QPointer>
#include <QWidget>

namespace pmauto {

struct AutomationState {
    MessageBoxAnswer messageBoxAnswer;
    std::vector<MessageBoxSeen> boxes;
    PopupMenuAnswer popupMenuAnswer;
    std::vector<PopupMenuSeen> popups;
    // The pop-up menu open now: the menus tell the seam (menus/popupmenu.cpp),
    // so that it needs no header of theirs.
    QPointer<QWidget> popupMenu;
    std::function<void()> trackStarted;
    // The tracking rectangle under way, told by frame/trackrect.cpp.
    QPointer<QWidget> tracking;
    std::vector<BeepSeen> beeps;
    std::function<void(const DialogSeen&)> dialogStarted;
    std::vector<DialogSeen> dialogs;
    std::function<void(const FileDialogSeen&, QWidget*)> fileDialogStarted;
    std::vector<FileDialogSeen> fileDialogs;
};

AutomationState& state();

}  // namespace pmauto
