// Whether a write would reach a kept file: the files themselves, the copies
// and temporaries held beside them, sync programs' copies of them, and
// guarded folders, found by device and inode and by canonical path.
#include "pmfile.h"
#include "pmfileguard.h"
#include "shell/savetemporary.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pmfile {

namespace {

struct Id {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Id& o) const { return exists && o.exists && device == o.device && inode == o.inode; }
};

Id idOf(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino};
}

std::string baseOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string realFolder(const std::string& folder)
{
    char buffer[PATH_MAX];
    return realpath(folder.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string joined(const std::string& folder, const std::string& base)
{
    return folder == "/" ? "/" + base : folder + "/" + base;
}

// The file that opening name for writing would write: links followed,
// then its folder made canonical. "" when that folder does not exist.
std::string canonicalTarget(const std::string& name)
{
    std::string target = resolve(name);
    std::string folder = realFolder(directoryOf(target));
    std::string base = baseOf(target);
    if (folder.empty() || base.empty())
        return "";
    if (base == "." || base == "..")
        return realFolder(target);
    return joined(folder, base);
}

// fnmatch's special characters in a name taken literally.
std::string literal(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '*' || c == '?' || c == '[' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool matches(const std::string& pattern, const std::string& name)
{
    return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

// How entry, a name in the folder of the kept file named base, belongs to
// that file.
Reach classify(const std::string& base, const std::string& entry)
{
    if (entry == base)
        return Reach::keptFile;
    // "<base>.<what>-...", the names keepCopy gives.
    if (entry.size() > base.size() + 2 && entry.compare(0, base.size() + 1, base + ".") == 0) {
        size_t at = base.size() + 1;
        size_t letters = entry.find_first_not_of("abcdefghijklmnopqrstuvwxyz", at);
        if (letters != std::string::npos && letters > at && entry[letters] == '-')
            return Reach::keptCopy;
    }
    if (entry.compare(0, sizeof(kSaveTemporaryPrefix) - 1, kSaveTemporaryPrefix) == 0)
        return Reach::temporary;
    // Syncthing's "velko.sync-conflict-<date>-<time>-<device>.not" and its
    // temporaries; Nextcloud's "velko (conflicted copy <date>).not" and
    // Dropbox's "velko (<who>'s conflicted copy <date>).not".
    size_t dot = base.rfind('.');
    const std::string stem = literal(dot == std::string::npos || dot == 0 ? base : base.substr(0, dot));
    const std::string ext = literal(dot == std::string::npos || dot == 0 ? std::string() : base.substr(dot));
    if (matches(stem + ".sync-conflict-*" + ext, entry) || entry == ".syncthing." + base + ".tmp"
        || entry == "~syncthing~" + base + ".tmp" || matches(stem + " (*conflicted copy*)" + ext, entry))
        return Reach::syncCopy;
    return Reach::nothing;
}

// Whether a file of the folder (or below it, a few levels down) is target.
bool holds(const std::string& folder, const Id& target, int depth, int& budget)
{
    DIR* d = opendir(folder.c_str());
    if (!d)
        return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (--budget < 0)
            break;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        std::string path = joined(folder, e->d_name);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth > 0 && holds(path, target, depth - 1, budget)) {
                found = true;
                break;
            }
            continue;
        }
        if (idOf(path) == target) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

// Whether the target is, by its name in the kept file's folder or by its
// device and inode, one of the files held for the kept file named base.
Reach reachedIn(const std::string& folder, const std::string& base, const std::string& targetFolder,
                const std::string& targetBase, const Id& target)
{
    if (folder.empty())
        return Reach::nothing;
    if (targetFolder == folder || idOf(targetFolder) == idOf(folder)) {
        Reach how = classify(base, targetBase);
        if (how != Reach::nothing)
            return how;
    }
    if (!target.exists)
        return Reach::nothing;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return Reach::nothing;
    Reach found = Reach::nothing;
    while (dirent* e = readdir(d)) {
        Reach how = classify(base, e->d_name);
        if (how != Reach::nothing && idOf(joined(folder, e->d_name)) == target) {
            found = how;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

Reached reachedByWriting(const std::string& name, const std::vector<std::string>& files,
                         const std::vector<std::string>& folders)
{
    const std::string target = canonicalTarget(name);
    if (target.empty())
        return {};
    const Id targetId = idOf(target);
    const std::string targetFolder = directoryOf(target);
    const std::string targetBase = baseOf(target);

    for (const std::string& file : files) {
        if (file.empty())
            continue;
        // Copies are kept beside the name, temporaries beside the file
        // itself (also one that does not exist yet: the notes behind a
        // dangling link are created where it points); sync programs copy
        // the file where they find it.
        const std::string real = canonicalTarget(file);
        const std::pair<std::string, std::string> places[] = {
            {realFolder(directoryOf(file)), baseOf(file)},
            {real.empty() ? std::string() : directoryOf(real), baseOf(real)},
        };
        for (const auto& [folder, base] : places) {
            Reach how = reachedIn(folder, base, targetFolder, targetBase, targetId);
            if (how != Reach::nothing)
                return {how, file};
        }
    }

    for (const std::string& folder : folders) {
        const Id folderId = idOf(folder);
        if (folder.empty() || !folderId.exists)
            continue;
        for (std::string up = targetFolder;; up = directoryOf(up)) {
            if (idOf(up) == folderId)
                return {Reach::folder, folder};
            if (up == "/" || up == ".")
                break;
        }
        int budget = 20000;
        if (targetId.exists && holds(folder, targetId, 4, budget))
            return {Reach::folder, folder};
    }
    return {};
}


}  // namespace pmfile
