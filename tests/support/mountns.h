// A private mount namespace for the test's own thread, so that a test can
// bind-mount files (which makes a rename over them fail for real) without
// touching the system's mounts.
#pragma once

#include <string>

namespace mountns {

// Enters a new mount namespace whose mounts propagate nowhere. False, with
// the reason, where the system refuses (no privilege, a container).
bool enterPrivate(std::string* why);
// Bind-mounts from onto to (both must exist); false with the reason.
bool bind(const std::string& from, const std::string& to, std::string* why);
void unmount(const std::string& at);

}  // namespace mountns
