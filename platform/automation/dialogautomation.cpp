// The automation seam's dialog and file dialog parts.
#include "automation/automationstate.h"

namespace pmauto {

void onDialog(std::function<void(const DialogSeen&)> started) { state().dialogStarted = std::move(started); }

const std::vector<DialogSeen>& dialogs() { return state().dialogs; }

void onFileDialog(std::function<void(const FileDialogSeen&, QWidget*)> started)
{
    state().fileDialogStarted = std::move(started);
}

const std::vector<FileDialogSeen>& fileDialogs() { return state().fileDialogs; }

}  // namespace pmauto
