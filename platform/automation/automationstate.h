// What the automation seam holds; used by the modal services.
#pragma once

#include "automation/automation.h"

namespace pmauto {

struct AutomationState {
    MessageBoxAnswer messageBoxAnswer;
    std::vector<MessageBoxSeen> boxes;
    PopupMenuAnswer popupMenuAnswer;
    std::vector<PopupMenuSeen> popups;
    std::function<void()> trackStarted;
    std::vector<BeepSeen> beeps;
    std::function<void(const DialogSeen&)> dialogStarted;
    std::vector<DialogSeen> dialogs;
    std::function<void(const FileDialogSeen&, QWidget*)> fileDialogStarted;
    std::vector<FileDialogSeen> fileDialogs;
};

AutomationState& state();

}  // namespace pmauto
