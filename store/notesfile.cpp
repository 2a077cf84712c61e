// Reading and writing the notes file.
#include "app/windowhelpers.h"
#include "note/note.h"
#include "note/noteappearance.h"
#include "store/notestore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSignature[19] = {'V', 'e', 'l', 'k', 'o', ' ', 'n', 'o', 't', 'e', 's', ' ',
                                 'f', 'i', 'l', 'e', '\r', '\n', 0x1A};

std::string directoryOf(const std::string& name)
{
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

// Copies a file byte for byte into a new file that must not exist yet.
bool copyFile(const char* from, const char* to)
{
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buffer, sizeof(buffer));
        if (n == 0)
            break;
        if (n < 0 || write(out, buffer, n) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && fsync(out) == 0;
    ok = (close(out) == 0) && ok;
    close(in);
    if (!ok)
        unlink(to);
    return ok;
}

// A save that was cut short (a kill, a power loss) leaves its temporary file
// behind; one that is a minute old belongs to no save in progress.
void removeStaleTemporaries(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::time_t now = std::time(nullptr);
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, ".velko-save-", 12) != 0)
            continue;
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < now - 60)
            unlink(path.c_str());
    }
    closedir(d);
}

}  // namespace

void NoteStore::keepDamagedCopy(PCSZ name, const char* problem)
{
    loadProblem = problem;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", std::localtime(&now));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string copy = std::string(name) + ".damaged-" + stamp;
        if (attempt)
            copy += "-" + std::to_string(attempt);
        struct stat st;
        if (lstat(copy.c_str(), &st) == 0)
            continue;   // never replace an earlier copy
        // A copy of its own, so that nothing written to the file in place can
        // reach it; where that cannot be made (no read access, a full disk),
        // a second name for the same bytes, which the next save (a rename)
        // leaves alone.
        if (copyFile(name, copy.c_str()) || link(name, copy.c_str()) == 0) {
            damagedCopy = copy;
            return;
        }
        break;
    }
    protectFile_ = true;
}

void NoteStore::reportLoadProblem()
{
    if (loadProblem.empty())
        return;
    if (!damagedCopy.empty())
        errorBox("NOTES FILE ERROR", "The notes file (\"%s\") %s. A copy of it was kept as \"%s\".", fileName,
                 loadProblem.c_str(), damagedCopy.c_str());
    else
        errorBox("NOTES FILE ERROR",
                 "The notes file (\"%s\") %s. No copy of it could be made, so Velko will not save over it.",
                 fileName, loadProblem.c_str());
}

int NoteStore::load(PCSZ name)
{
    if (!name)
        name = fileName;
    removeStaleTemporaries(directoryOf(name));
    struct stat st;
    if (stat(name, &st) != 0 && errno == ENOENT) {
        defaultAppearance = new NoteAppearance();
        BOOL created = save(name);
        delete defaultAppearance;
        defaultAppearance = nullptr;
        if (!created)
            return -1;
    }

    FILE* file = std::fopen(name, "rb");
    if (!file) {
        keepDamagedCopy(name, "cannot be read");
        return count;
    }
    char signature[sizeof(kSignature)];
    if (std::fread(signature, 1, sizeof(signature), file) != sizeof(signature)
        || std::memcmp(signature, kSignature, sizeof(kSignature)) != 0) {
        std::fclose(file);
        keepDamagedCopy(name, "is not a notes file or is damaged at its start");
        return count;
    }
    auto* appearance = new NoteAppearance(file);
    if (std::feof(file)) {
        delete appearance;
        std::fclose(file);
        keepDamagedCopy(name, "ends inside its default appearance");
        return count;
    }
    delete defaultAppearance;
    defaultAppearance = appearance;

    bool dropped = false;
    for (;;) {
        Note* note = new Note(this, file, nullptr, 0);
        if (!note->loadedOk) {
            bool clean = note->atEndOfFile;
            delete note;
            if (!clean)
                keepDamagedCopy(name, "ends inside a note; the notes before it were loaded");
            break;
        }
        if (!addNote(note)) {
            // The rest stays in the kept copy; building windows for them
            // would only cost memory and time.
            delete note;
            dropped = true;
            break;
        }
    }
    std::fclose(file);
    if (dropped && loadProblem.empty())
        keepDamagedCopy(name, "holds more than 512 notes; the first 512 were loaded");
    return count;
}

BOOL NoteStore::writeNotes(FILE* file)
{
    std::fwrite(kSignature, 1, sizeof(kSignature), file);
    NoteAppearance builtIn;
    (defaultAppearance ? defaultAppearance : &builtIn)->write(file);
    for (Note* note : slots)
        if (note && !note->write(file)) {
            lastSaveError = "the text of a note could not be obtained";
            return FALSE;
        }
    return TRUE;
}

BOOL NoteStore::save(PCSZ given)
{
    if (!given)
        given = fileName;
    lastSaveError.clear();
    if (protectFile_ && std::strcmp(given, fileName) == 0) {
        lastSaveError = "the damaged file it holds could not be copied";
        return FALSE;
    }
    // A file the user made read-only stays as it is, as it would if it were
    // written in place; a link keeps pointing at the file that is saved.
    std::string target = given;
    struct stat link;
    if (lstat(given, &link) == 0) {
        if (access(given, W_OK) != 0) {
            lastSaveError = std::strerror(errno);
            return FALSE;
        }
        if (S_ISLNK(link.st_mode)) {
            char resolved[PATH_MAX];
            if (!realpath(given, resolved)) {
                lastSaveError = std::strerror(errno);
                return FALSE;
            }
            target = resolved;
        }
    }
    const char* name = target.c_str();
    std::string temp = directoryOf(name) + "/.velko-save-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        lastSaveError = std::strerror(errno);
        return FALSE;
    }
    // The new file takes the permissions of the one it replaces, or those
    // of a newly created file.
    struct stat old;
    mode_t mode;
    if (stat(name, &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);

    FILE* file = fdopen(fd, "wb");
    if (!file) {
        lastSaveError = std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return FALSE;
    }
    // A buffer that holds a whole record of a usual note: one write each.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    BOOL ok = writeNotes(file);
    if (ok && (std::fflush(file) != 0 || std::ferror(file) || fsync(fd) != 0)) {
        lastSaveError = std::strerror(errno ? errno : EIO);
        ok = FALSE;
    }
    if (std::fclose(file) != 0 && ok) {
        lastSaveError = std::strerror(errno);
        ok = FALSE;
    }
    if (ok && rename(temp.c_str(), name) != 0) {
        lastSaveError = std::strerror(errno);
        ok = FALSE;
    }
    if (!ok) {
        unlink(temp.c_str());
        return FALSE;
    }
    int dir = open(directoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return TRUE;
}
