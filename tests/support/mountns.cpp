// A private mount namespace and bind mounts for tests.
#include "support/mountns.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace mountns {

bool enterPrivate(std::string* why)
{
    // Only the calling thread changes namespace; the program's files are
    // all handled on it.
    if (unshare(CLONE_NEWNS) != 0) {
        *why = std::string("unshare(CLONE_NEWNS) is refused: ") + std::strerror(errno);
        return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = std::string("the mounts cannot be made private: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool bind(const std::string& from, const std::string& to, std::string* why)
{
    if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        *why = std::string("a bind mount is refused: ") + std::strerror(errno);
        return false;
    }
    return true;
}

void unmount(const std::string& at) { umount2(at.c_str(), MNT_DETACH); }

}  // namespace mountns
