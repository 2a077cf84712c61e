// The automation seam's dialog part.
#include "automation/automationstate.h"

namespace pmauto {

void onDialog(std::function<void(const DialogSeen&)> started) { state().dialogStarted = std::move(started); }

const std::vector<DialogSeen>& dialogs() { return state().dialogs; }

}  // namespace pmauto
