// The end of the autosave, which the set-up call lends the kernel as a hook.
#pragma once

namespace pmcore {

// Stops saving after changes and at an unexpected exit.
void endAutosave();

}  // namespace pmcore
