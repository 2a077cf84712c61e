// The automation seam's message box and beep parts and its reset.
#include "automation/automation.h"
#include "automation/automationstate.h"
#include "kernel/wincore.h"

namespace pmauto {

AutomationState& state()
{
    static AutomationState s;
    return s;
}

void onMessageBox(MessageBoxAnswer answer) { state().messageBoxAnswer = std::move(answer); }

const std::vector<MessageBoxSeen>& messageBoxes() { return state().boxes; }

void clearMessageBoxes() { state().boxes.clear(); }

const std::vector<BeepSeen>& beeps() { return state().beeps; }

void clearBeeps() { state().beeps.clear(); }

void pump() { pmcore::processPending(); }

bool quitPosted() { return pmcore::quitPosted(); }

}  // namespace pmauto
