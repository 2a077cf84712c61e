// Safe file services: links resolved, only regular files touched, copies of
// bytes, whole-file writes that leave the old file whole when they fail.
#include "pmfile.h"
#include "shell/savetemporary.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace pmfile {

void (*directorySynced)(const std::string& dir, int result) = nullptr;

namespace {

constexpr const char* kTempPrefix = kSaveTemporaryPrefix;

// Measured on ext4: one write of a few megabytes now and then spends ten
// times as long in the kernel as the same bytes in pieces of this size.
constexpr size_t kWritePiece = 256 * 1024;

bool writeAll(int fd, const char* data, size_t size, off_t at)
{
    while (size > 0) {
        ssize_t n = pwrite(fd, data, std::min(size, kWritePiece), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

FileIdentity identityOf(const struct stat& st)
{
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

bool fail(std::string* error, int code)
{
    if (error)
        *error = std::strerror(code ? code : EIO);
    return false;
}

// Copies a regular file byte for byte into a new file that must not exist.
bool copyFile(const std::string& from, const std::string& to)
{
    // O_NONBLOCK: a FIFO put in the file's place must not hang the program.
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return false;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return false;
    }
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (off_t at = 0;;) {
        ssize_t n = read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0 || !writeAll(out, buffer, size_t(n), at)) {
            ok = false;
            break;
        }
        at += n;
    }
    ok = ok && fsync(out) == 0;
    ok = (close(out) == 0) && ok;
    close(in);
    if (!ok)
        unlink(to.c_str());
    return ok;
}

mode_t newFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void syncDirectory(const std::string& dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int result = -1;
    if (fd >= 0) {
        result = fsync(fd);
        close(fd);
    }
    if (directorySynced)
        directorySynced(dir, result);
}

// The flush of a directory after a rename only makes the new name durable
// a moment sooner (the file's bytes are on the disk before the rename, so
// the old or the new file is whole either way): it runs on a thread of its
// own, and directories asked for while it works are flushed once together.
// Work that nobody waits for (caches) runs there too, in the order asked.
// Never destroyed: saves at exit run after static objects are gone.
struct DirectorySyncs {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    std::set<std::string> waiting;
    bool working = false;
    bool started = false;
    bool exiting = false;   // from here on every flush is done at once
};

DirectorySyncs* g_syncs = new DirectorySyncs;

DirectorySyncs& directorySyncs() { return *g_syncs; }

// A child made by fork has no such thread, and the lock may be held by one
// that is not there: it starts afresh.
void afterFork() { g_syncs = new DirectorySyncs; }

void flushDirectories()
{
    DirectorySyncs& s = directorySyncs();
    std::unique_lock<std::mutex> hold(s.lock);
    for (;;) {
        s.changed.wait(hold, [&] { return !s.waiting.empty() || !s.jobs.empty(); });
        std::deque<std::function<void()>> work;
        work.swap(s.jobs);
        std::set<std::string> now;
        now.swap(s.waiting);
        s.working = true;
        hold.unlock();
        for (const std::function<void()>& job : work)
            try {
                job();
            } catch (...) {
                // A cache not written (out of memory): nothing is lost.
            }
        for (const std::string& dir : now)
            syncDirectory(dir);
        hold.lock();
        s.working = false;
        s.changed.notify_all();
    }
}

// The program does not end before the flushes it asked for are done.
void finishAtExit()
{
    finishDirectorySyncs();
    std::lock_guard<std::mutex> hold(directorySyncs().lock);
    directorySyncs().exiting = true;
}

// Whether the thread runs; false: do the work here.
bool threadRuns(DirectorySyncs& s)
{
    if (!s.started && !s.exiting) {
        try {
            std::thread(flushDirectories).detach();
            s.started = true;
            static bool registered = false;
            if (!registered) {
                registered = true;
                std::atexit(finishAtExit);
                pthread_atfork(nullptr, nullptr, afterFork);
            }
        } catch (const std::system_error&) {
            // No thread to be had: flushed here, as before.
        }
    }
    return s.started && !s.exiting;
}

void syncDirectoryLater(const std::string& dir)
{
    DirectorySyncs& s = directorySyncs();
    std::unique_lock<std::mutex> hold(s.lock);
    if (!threadRuns(s)) {
        hold.unlock();
        syncDirectory(dir);
        return;
    }
    s.waiting.insert(dir);
    s.changed.notify_all();
}

// Where no new file can be made beside it: the file itself is rewritten,
// but only once the disk has granted room for every byte.
bool writeInPlace(const std::string& target, const char* data, size_t size, mode_t mode, std::string* error,
                  FileIdentity* written)
{
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0)
        return fail(error, errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (error)
            *error = "it is not a regular file";
        return false;
    }
    // A failure still tells what the file now is: this save touched it.
    auto failHere = [&](int code) {
        if (written && fstat(fd, &st) == 0)
            *written = identityOf(st);
        close(fd);
        return fail(error, code);
    };
    if (size > 0) {
        int r = posix_fallocate(fd, 0, off_t(size));
        if (r != 0)
            return failHere(r);
    }
    if (!writeAll(fd, data, size, 0) || ftruncate(fd, off_t(size)) != 0 || fsync(fd) != 0)
        return failHere(errno);
    if (written && fstat(fd, &st) == 0)
        *written = identityOf(st);
    if (close(fd) != 0)
        return fail(error, errno);
    return true;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& o) const
{
    if (exists != o.exists)
        return false;
    return !exists
        || (device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec);
}

std::string directoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string resolve(const std::string& name)
{
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char target[PATH_MAX];
        ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
        if (n < 0)
            return path;
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : directoryOf(path) + "/" + target;
    }
    return path;
}

Kind kindOf(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Kind::missing : Kind::other;
    return S_ISREG(st.st_mode) ? Kind::regular : Kind::other;
}

FileIdentity identify(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? identityOf(st) : FileIdentity{};
}

std::string freshName(const std::string& name, const char* what)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", std::localtime(&now));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string copy = name + "." + what + "-" + stamp;
        if (attempt)
            copy += "-" + std::to_string(attempt);
        struct stat st;
        if (lstat(copy.c_str(), &st) != 0 && errno == ENOENT)
            return copy;   // never an earlier copy
    }
    return "";
}

std::string keepCopy(const std::string& name, const char* what, bool* linked)
{
    if (linked)
        *linked = false;
    // The bytes themselves, never the link that leads to them: a save
    // through the link would otherwise change the "copy" too.
    std::string source = resolve(name);
    if (kindOf(source) != Kind::regular)
        return "";
    std::string copy = freshName(name, what);
    if (copy.empty())
        return "";
    if (copyFile(source, copy))
        return copy;
    // A second name for the same bytes, which a save by rename leaves alone.
    if (link(source.c_str(), copy.c_str()) == 0) {
        if (linked)
            *linked = true;
        return copy;
    }
    return "";
}

std::string whyNotWritable(const std::string& name)
{
    std::string target = resolve(name);
    Kind kind = kindOf(target);
    if (kind == Kind::other)
        return "it is not a regular file";
    if (kind == Kind::regular && access(target.c_str(), W_OK) != 0)
        return std::strerror(errno);
    if (access(directoryOf(target).c_str(), W_OK | X_OK) == 0 || kind == Kind::regular)
        return "";
    return std::strerror(errno);
}

void (*beforeReplace)(const std::string& target) = nullptr;

namespace {

// Puts temp in target's place: by an exchange, so that the file swapped out
// can be looked at, where the file system allows it; else by a rename.
// *exchanged tells which.
bool replaceFile(const std::string& temp, const std::string& target, bool* exchanged)
{
    *exchanged = false;
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        *exchanged = true;
        return true;
    }
    // ENOENT: no file to exchange with; EINVAL, ENOSYS: not supported here.
    if (errno != ENOENT && errno != EINVAL && errno != ENOSYS)
        return false;
    return rename(temp.c_str(), target.c_str()) == 0;
}

}  // namespace

bool writeWhole(const std::string& name, const char* data, size_t size, std::string* error, FileIdentity* written,
                bool allowInPlace, const FileIdentity* expected, std::string* arrived)
{
    std::string target = resolve(name);
    // A file the user made read-only stays as it is, and only a regular file
    // is ever replaced (never a device, a FIFO or a directory).
    struct stat old;
    mode_t mode;
    if (stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            if (error)
                *error = "it is not a regular file";
            return false;
        }
        if (access(target.c_str(), W_OK) != 0)
            return fail(error, errno);
        mode = old.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = newFileMode();
    } else {
        return fail(error, errno);
    }
    std::string dir = directoryOf(target);
    std::string temp = dir + "/" + kTempPrefix + "XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        int e = errno;
        if (allowInPlace && (e == EACCES || e == EPERM))
            return writeInPlace(target, data, size, mode, error, written);
        return fail(error, e);
    }
    fchmod(fd, mode);
    bool ok = writeAll(fd, data, size, 0) && fsync(fd) == 0;
    int e = errno;
    struct stat st;
    if (ok && written && fstat(fd, &st) == 0)
        *written = identityOf(st);
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && beforeReplace)
        beforeReplace(target);
    bool exchanged = false;
    if (ok && !replaceFile(temp, target, &exchanged)) {
        ok = false;
        e = errno;
    }
    if (ok && exchanged) {
        // The temporary name holds the file that was in place: a version
        // that came after the caller's last look is kept, never lost.
        struct stat out;
        bool foreign = expected && lstat(temp.c_str(), &out) == 0 && S_ISREG(out.st_mode)
                    && !(identityOf(out) == *expected);
        std::string keep = foreign ? freshName(name, "conflict") : "";
        if (!keep.empty() && rename(temp.c_str(), keep.c_str()) == 0) {
            if (arrived)
                *arrived = keep;
        } else {
            // The version this save replaced: freeing its blocks is work
            // nobody waits for (a start removes what a crash left).
            later([temp] { unlink(temp.c_str()); });
        }
    }
    if (!ok) {
        unlink(temp.c_str());
        if (written)
            *written = FileIdentity{};
        return fail(error, e);
    }
    syncDirectoryLater(dir);
    return true;
}

bool writeCache(const std::string& path, const char* data, size_t size)
{
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data, size, 0);
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

bool readWhole(const std::string& path, size_t maxSize, std::string* out, FileIdentity* identity)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || size_t(st.st_size) > maxSize) {
        close(fd);
        return false;
    }
    bool ok = true;
    try {
        out->assign(size_t(st.st_size), '\0');
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    for (size_t at = 0; ok && at < out->size();) {
        ssize_t n = pread(fd, out->data() + at, out->size() - at, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            at += size_t(n);
    }
    // A file that grew or changed while it was read is read again later.
    struct stat after;
    ok = ok && fstat(fd, &after) == 0 && identityOf(after) == identityOf(st);
    close(fd);
    if (ok && identity)
        *identity = identityOf(st);
    return ok;
}

void finishDirectorySyncs()
{
    DirectorySyncs& s = directorySyncs();
    std::unique_lock<std::mutex> hold(s.lock);
    s.changed.wait(hold, [&] { return s.waiting.empty() && s.jobs.empty() && !s.working; });
}

void later(std::function<void()> work)
{
    DirectorySyncs& s = directorySyncs();
    std::unique_lock<std::mutex> hold(s.lock);
    if (!threadRuns(s)) {
        hold.unlock();
        work();
        return;
    }
    s.jobs.push_back(std::move(work));
    s.changed.notify_all();
}

void removeStaleTemporaries(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::time_t now = std::time(nullptr);
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, kTempPrefix, sizeof(kSaveTemporaryPrefix) - 1) != 0)
            continue;
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < now - 60)
            unlink(path.c_str());
    }
    closedir(d);
}

}  // namespace pmfile
