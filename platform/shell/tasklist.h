// The task list: the platform's own switch list, which the desktop's task bar
// mirrors through the frames' window hints.
#pragma once

#include "pmwin.h"

#include <optional>
#include <string>

namespace pmtasklist {

// The title of the entry that names hwnd, if it has one.
std::optional<std::string> titleOf(HWND hwnd);

// Drops every entry of a window that goes away.
void removeEntriesOf(HWND hwnd);

}  // namespace pmtasklist
