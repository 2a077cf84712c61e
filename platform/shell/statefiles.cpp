// Where Velko keeps its state for each notes directory: the XDG state
// directory, one file stem per directory named from its canonical path.
#include "pmstate.h"
#include "pmfile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pmstate {

namespace {

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

// FNV-1a over the bytes: fixed by its definition, so a directory keeps its
// file name from one version of the program to the next.
uint64_t pathHash(const std::string& path)
{
    uint64_t h = 0xCBF29CE484222325u;
    for (unsigned char c : path) {
        h ^= c;
        h *= 0x100000001B3u;
    }
    return h;
}

// The last part of the path, in characters every file system takes.
std::string readablePart(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string last = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (last.empty())
        return "root";
    std::string out;
    for (unsigned char c : last) {
        if (out.size() >= 40)
            break;
        // A leading dot would hide the file.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || (c == '.' && !out.empty());
        out += plain ? char(c) : '_';
    }
    return out;
}

std::string canonical(const std::string& directory)
{
    char resolved[PATH_MAX];
    if (realpath(directory.c_str(), resolved))
        return resolved;
    // Gone or unreachable: at least an absolute name.
    if (!directory.empty() && directory[0] == '/')
        return directory;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof(cwd)) ? std::string(cwd) + "/" + directory : directory;
}

}  // namespace

std::string directory()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base = state && state[0] == '/' ? std::string(state) : homeDirectory() + "/.local/state";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return (base == "/" ? "" : base) + "/velko";
}

std::string fileFor(const std::string& notesDirectory, const char* kind)
{
    std::string path = canonical(notesDirectory);
    char hash[17];
    std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(pathHash(path)));
    return directory() + "/" + readablePart(path) + "-" + hash + "." + kind;
}

bool makeFolderFor(const std::string& path, std::string* error)
{
    std::string folder = pmfile::directoryOf(path);
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = "its folder is not a directory";
        return false;
    }
    return true;
}

}  // namespace pmstate
