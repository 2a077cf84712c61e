// The desktop session's request to save, which the set-up call lends the
// kernel as a hook.
#pragma once

namespace pmcore {

// Sends WM_SAVEAPPLICATION when the desktop session asks to save.
void connectSession();

}  // namespace pmcore
