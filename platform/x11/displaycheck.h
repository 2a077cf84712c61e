// Which Qt platform the program runs on, and a plain exit when it has no
// display: Qt itself aborts with a core dump and a page of hints.
#pragma once

#include <string>

namespace pmx11 {

// In a Wayland session the program runs through XWayland, where it can
// place its windows, unless the user named a Qt platform himself.
void chooseXWaylandInWaylandSession();

// Empty when the platform Qt will load can reach its display; otherwise
// the one line that tells the user why the program cannot start.
std::string missingDisplayMessage();

// Both of the above before the application object is made: prints the
// message and ends the process with status 1 when there is no display.
void requireDisplay();

}  // namespace pmx11
