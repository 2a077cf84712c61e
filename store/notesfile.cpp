// Reading and writing the notes file.
#include "app/windowhelpers.h"
#include "note/note.h"
#include "note/noteappearance.h"
#include "platform/pmfile.h"
#include "store/notestore.h"

#include <cerrno>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kSignature[19] = {'V', 'e', 'l', 'k', 'o', ' ', 'n', 'o', 't', 'e', 's', ' ',
                                 'f', 'i', 'l', 'e', '\r', '\n', 0x1A};

// Where the bytes of a save go: into memory when they are to be written, and
// always into the digest that tells the next autosave whether anything
// changed.
struct SaveSink {
    std::string* bytes;
    ByteDigest digest;
};

ssize_t sinkWrite(void* cookie, const char* data, size_t size)
{
    auto* sink = static_cast<SaveSink*>(cookie);
    if (sink->bytes) {
        try {
            sink->bytes->append(data, size);
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return -1;
        }
    }
    sink->digest.add(data, size);
    return static_cast<ssize_t>(size);
}

}  // namespace

void NoteStore::keepDamagedCopy(PCSZ name, const char* problem)
{
    loadProblem = problem;
    // A copy of its own, so that nothing written to the file in place can
    // reach it; where that cannot be made (no read access, a full disk), a
    // second name for the same bytes, which a save by rename leaves alone.
    damagedCopy = pmfile::keepCopy(name, "damaged", &copyIsLink_);
    if (damagedCopy.empty())
        protectFile_ = true;
}

void NoteStore::reportLoadProblem()
{
    if (notRegular_)
        errorBox("NOTES FILE ERROR",
                 "The notes file (\"%s\") is not a regular file. Velko will not read it or save over it.", fileName);
    else if (!loadProblem.empty() && !damagedCopy.empty())
        errorBox("NOTES FILE ERROR", "The notes file (\"%s\") %s. A copy of it was kept as \"%s\".", fileName,
                 loadProblem.c_str(), damagedCopy.c_str());
    else if (!loadProblem.empty())
        errorBox("NOTES FILE ERROR",
                 "The notes file (\"%s\") %s. No copy of it could be made, so Velko will not save over it.",
                 fileName, loadProblem.c_str());
    // Told now, before any work is done, rather than at exit.
    std::string why = protectFile_ ? std::string() : pmfile::whyNotWritable(fileName);
    if (!why.empty())
        errorBox("NOTES FILE ERROR", "The notes cannot be saved to \"%s\": %s. Changes made now will be lost.",
                 fileName, why.c_str());
}

int NoteStore::load(PCSZ name)
{
    if (!name)
        name = fileName;
    // Saves cut short leave their temporaries where the file really lives.
    std::string target = pmfile::resolve(name);
    pmfile::removeStaleTemporaries(pmfile::directoryOf(name));
    if (pmfile::directoryOf(target) != pmfile::directoryOf(name))
        pmfile::removeStaleTemporaries(pmfile::directoryOf(target));
    pmfile::Kind kind = pmfile::kindOf(target);
    if (kind == pmfile::Kind::other) {
        // A device, a FIFO or a directory: neither read, copied nor replaced.
        loadProblem = "is not a regular file";
        notRegular_ = protectFile_ = true;
        return count;
    }
    if (kind == pmfile::Kind::missing) {
        defaultAppearance = new NoteAppearance();
        BOOL created = save(name);
        delete defaultAppearance;
        defaultAppearance = nullptr;
        if (!created)
            return -1;
    }

    // Read whole where it has a sane size, so that the bytes loaded are
    // exactly those kept as the base of later merges.
    std::string whole;
    bool own = std::strcmp(name, fileName) == 0;
    bool haveWhole = pmfile::readWhole(name, size_t(256) << 20, &whole, &known_) && !whole.empty();
    if (!haveWhole)
        known_ = pmfile::identify(name);
    FILE* file = haveWhole ? fmemopen(whole.data(), whole.size(), "rb") : std::fopen(name, "rb");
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
    // What was read counts as saved: an autosave before any change would
    // only write this copy's old state over another copy's newer save.
    if (loadProblem.empty() && own)
        digestKnown_ = fileBytes(nullptr, &lastDigest_);
    if (loadProblem.empty() && own && haveWhole) {
        // What was read is what the next version to arrive descends from.
        keepBase(std::move(whole));
    }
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
    // Deleted notes that their own file could not take stay here until it
    // can: they come back at the next start rather than being lost.
    for (const DeletedNotes::Deletion& d : deleted.deletions)
        if (!d.inFile && !d.restored)
            for (const DeletedNotes::KeptNote& kept : d.notes)
                std::fwrite(kept.record.data(), 1, kept.record.size(), file);
    return TRUE;
}

BOOL NoteStore::save(PCSZ given)
{
    if (!given)
        given = fileName;
    lastSaveError.clear();
    bool own = std::strcmp(given, fileName) == 0;
    if (protectFile_ && own) {
        lastSaveError = notRegular_ ? "it is not a regular file" : "the damaged file it holds could not be copied";
        return FALSE;
    }
    // A version another program wrote since this copy last looked is
    // merged first; one that cannot be read is kept as a copy below.
    if (own && !merging_ && !(pmfile::identify(given) == known_))
        takeInOtherVersion(given, false);
    std::string conflictCopy;
    bool conflictLinked = false;
    if (own && !keepOtherVersion(given, &conflictCopy, &conflictLinked))
        return FALSE;

    // Before a note leaves the notes file, its own file keeps it.
    if (own && deleted.anyNotInFile())
        keepDeletedNotes(false);
    std::string bytes = std::move(saveBuffer_);
    ByteDigest::Value digest;
    if (!fileBytes(&bytes, &digest)) {
        saveBuffer_ = std::move(bytes);
        return FALSE;
    }
    pmfile::FileIdentity written;
    // A hard link kept as a copy shares the file's bytes: only a rename may
    // replace them.
    // What the file is now, so that a version swapped out by the replace
    // that this copy never saw is kept rather than lost.
    pmfile::FileIdentity before = own ? pmfile::identify(given) : pmfile::FileIdentity{};
    std::string arrived;
    BOOL ok = pmfile::writeWhole(given, bytes.data(), bytes.size(), &lastSaveError, &written,
                                 !copyIsLink_ && !conflictLinked, own ? &before : nullptr, &arrived);
    if (own && written.exists)
        known_ = written;
    if (ok && own) {
        lastDigest_ = digest;
        digestKnown_ = true;
        // The notes brought back are in the notes file now.
        if (deleted.anyRestored())
            keepDeletedNotes(true);
    }
    if (ok && !conflictCopy.empty())
        errorBox("NOTES FILE CONFLICT",
                 "Another program changed the notes file (\"%s\") since Velko last read or wrote it. That version "
                 "was kept as \"%s\".",
                 fileName, conflictCopy.c_str());
    if (ok && own)
        keepBase(std::move(bytes), &digest);
    // What the bases did not take serves the next save.
    saveBuffer_ = std::move(bytes);
    saveBuffer_.clear();
    // A version that arrived between the check above and the replace.
    if (!arrived.empty() && !merging_ && !takeInOtherVersion(arrived, true))
        errorBox("NOTES FILE CONFLICT",
                 "Another program changed the notes file (\"%s\") while Velko saved it. That version was kept as "
                 "\"%s\".",
                 fileName, arrived.c_str());
    return ok;
}

// The whole file as a save would write it, into *bytes unless that is null,
// and its digest.
bool NoteStore::fileBytes(std::string* bytes, ByteDigest::Value* digest)
{
    SaveSink sink{bytes, {}};
    if (bytes) {
        bytes->clear();
        // Room for about what the file held last time, so that the bytes
        // are not copied as they grow.
        try {
            bytes->reserve(sizeHint_ + (sizeHint_ >> 4) + (1 << 16));
        } catch (const std::bad_alloc&) {
            lastSaveError = std::strerror(ENOMEM);
            return false;
        }
    }
    FILE* file = fopencookie(&sink, "w", cookie_io_functions_t{nullptr, sinkWrite, nullptr, nullptr});
    if (!file) {
        lastSaveError = std::strerror(errno);
        return false;
    }
    // A buffer that holds a whole record of a usual note: one write each.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    BOOL ok = writeNotes(file);
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (ok)
            lastSaveError = std::strerror(errno ? errno : ENOMEM);
        ok = FALSE;
    }
    std::fclose(file);
    sizeHint_ = sink.digest.size();
    *digest = sink.digest.value();
    return ok;
}

bool NoteStore::unchangedSinceLastSave()
{
    // A file that is gone holds none of it. Deletions not yet in their own
    // file, or brought back and still there, call for a save too.
    // (Not while that file refuses them: they are in the notes file then.)
    if (!deletedNotesFailureTold_ && (deleted.anyNotInFile() || deleted.anyRestored()))
        return false;
    ByteDigest::Value now;
    return digestKnown_ && pmfile::identify(fileName).exists && fileBytes(nullptr, &now) && now == lastDigest_;
}

// Before the file is replaced: if it is no longer the one this copy last
// read or wrote, another program (or a second Velko) changed it; its version
// is kept rather than lost.
bool NoteStore::keepOtherVersion(PCSZ name, std::string* copy, bool* linked)
{
    pmfile::FileIdentity now = pmfile::identify(name);
    if (now == known_ || !now.exists)
        return true;
    *copy = pmfile::keepCopy(name, "conflict", linked);
    if (!copy->empty())
        return true;
    lastSaveError = "another program changed it and no copy of its version could be made";
    return false;
}
