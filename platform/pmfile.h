// Safe file services: where a name really lives, what it is, copies of its
// bytes, and writing a whole file so that a failure leaves the old one whole.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pmfile {

// What a save last saw of a file; a file that another program replaced or
// rewrote since then no longer matches.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileIdentity&) const;
};

enum class Kind { missing, regular, other };

// The path the name finally refers to, links followed; a dangling link gives
// the path it points to, which opening for writing would create.
std::string resolve(const std::string& name);
std::string directoryOf(const std::string& path);
Kind kindOf(const std::string& path);
FileIdentity identify(const std::string& path);

// "<name>.<what>-YYYYMMDD-HHMMSS[-n]", a name that no file has yet.
std::string freshName(const std::string& name, const char* what);
// Keeps the bytes of a regular file under a fresh name beside name: a copy
// of its own, or else a second (hard) link to the same bytes. Returns the
// name kept, or "" when neither could be made. linked tells which.
std::string keepCopy(const std::string& name, const char* what, bool* linked);

// Writes size bytes as the whole content of the file name refers to: into a
// new file beside it that is flushed to the disk and renamed over it; where
// no file can be created beside it, over the file itself once the space for
// every byte is reserved. Keeps the file's permissions. On failure returns
// false with the reason in *error. written is what the file now is, also
// after a failure in place; after other failures it does not exist.
//
// The new file is swapped in by an exchange where the file system allows
// it; when the file swapped out is not *expected (a version that arrived
// after the caller last looked), it is kept under a fresh name beside name,
// returned in *arrived, rather than lost.
bool writeWhole(const std::string& name, const char* data, size_t size, std::string* error,
                FileIdentity* written = nullptr, bool allowInPlace = true, const FileIdentity* expected = nullptr,
                std::string* arrived = nullptr);
// For tests: called between the new file being complete and its exchange.
extern void (*beforeReplace)(const std::string& target);
// The directory that holds the new name is flushed to the disk on a thread
// of the program's own shortly after writeWhole returns (before the program
// ends). Waits until every flush, and all work given to later(), asked for
// so far is done.
void finishDirectorySyncs();
// Runs work on that thread, after the work given before it, before the
// program ends: work whose result nobody waits for.
void later(std::function<void()> work);
// For tests: called on that thread after each directory's flush.
extern void (*directorySynced)(const std::string& dir, int result);

// A cache of the program's own: temporary file and rename, no flush to the
// disk (losing it costs nothing but a merge without its base).
bool writeCache(const std::string& path, const char* data, size_t size);
// The whole file, when it is a regular file of at most maxSize bytes; its
// identity as it was read.
bool readWhole(const std::string& path, size_t maxSize, std::string* out, FileIdentity* identity);
// Why writeWhole could not write the file, or "" when it can.
std::string whyNotWritable(const std::string& name);

// Removes temporaries of saves that were cut short (a minute old or more).
void removeStaleTemporaries(const std::string& directory);

// Calls changed(context, names) on the program's own thread when files in
// the directory were written, renamed into it or out of it, or deleted,
// once no further change came for settleMs; names are those files' names.
// The watch lasts as long as the program. False where it cannot be set up.
using WatchCallback = void (*)(void* context, const std::vector<std::string>& names);
bool watchDirectory(const std::string& directory, WatchCallback changed, void* context, unsigned settleMs);
// Ends every watch that reports to context.
void unwatchDirectory(void* context);

}  // namespace pmfile
