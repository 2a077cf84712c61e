// Taking in versions of the notes file that another program wrote (a sync
// engine, a backup tool, this program on another machine): merged note by
// note against the version this copy last read or wrote (the base, kept in
// the state directory), and applied to the running notes.
#include "app/windowhelpers.h"
#include "note/note.h"
#include "note/noteappearance.h"
#include "notelist/notelistwindow.h"
#include "platform/pmfile.h"
#include "platform/pmstate.h"
#include "platform/pmtrace.h"
#include "store/notemerge.h"
#include "store/notestore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <set>
#include <unistd.h>

namespace {

// Larger files are not read into memory whole: they are no notes file this
// program wrote (512 notes).
constexpr size_t kMaxFileBytes = size_t(256) << 20;
constexpr unsigned kSettleMs = 300;

std::string baseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether every note of `part` is among the notes of `whole`, under any
// number, and the template is the same: a second version given a new
// number is still held.
bool holdsEvery(const NotesImage& whole, const NotesImage& part)
{
    if (whole.defaultAppearance != part.defaultAppearance)
        return false;
    std::set<std::pair<std::string, std::string>> held;
    for (const NoteImage& n : whole.notes)
        held.emplace(n.appearance, n.text);
    for (const NoteImage& n : part.notes)
        if (!held.count({n.appearance, n.text}))
            return false;
    return true;
}

bool startsWith(const std::string& s, const std::string& head)
{
    return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

NoteStore::~NoteStore() { pmfile::unwatchDirectory(this); }

// The base kept on disk, and the versions before it ("base-1" the latest
// of those), so that a merge after a restart still finds the version a late
// conflict file descends from.
constexpr int kOlderBases = 5;

std::vector<std::string> NoteStore::basePaths() const
{
    // The older bases' names are the newest one's with their age after it
    // (one look at the folder's real name, not one for each).
    std::vector<std::string> paths{pmstate::fileFor(pmfile::directoryOf(fileName), "base")};
    for (int age = 1; age <= kOlderBases; ++age)
        paths.push_back(paths[0] + "-" + std::to_string(age));
    return paths;
}

std::vector<std::string> NoteStore::readHistory() const
{
    // Bases this program is still writing are read whole.
    pmfile::finishDirectorySyncs();
    const std::vector<std::string> paths = basePaths();
    std::vector<std::string> history;
    for (int age = kOlderBases; age >= 0; --age) {
        std::string bytes;
        if (pmfile::readWhole(paths[size_t(age)], kMaxFileBytes, &bytes, nullptr)
            && (history.empty() || history.back() != bytes))
            history.push_back(std::move(bytes));
    }
    return history;
}

namespace {

// Whether the file holds exactly these bytes, read in pieces so that a big
// file is never in memory twice.
bool fileHolds(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buffer[64 * 1024];
    size_t at = 0;
    bool same = true;
    while (same) {
        size_t n = std::fread(buffer, 1, sizeof(buffer), f);
        if (n == 0)
            break;
        same = n <= bytes.size() - at && std::memcmp(buffer, bytes.data() + at, n) == 0;
        at += n;
    }
    same = same && !std::ferror(f) && at == bytes.size();
    std::fclose(f);
    return same;
}

}  // namespace

void NoteStore::keepBase(std::string&& bytes, const ByteDigest::Value* digest)
{
    // The bytes handed over last, told by their digest as the autosave
    // tells them: unchanged, they stay with the caller (a save keeps its
    // buffer for the next one).
    if (digest && newestBaseDigest_ && *newestBaseDigest_ == *digest)
        return;
    if (digest)
        newestBaseDigest_ = *digest;
    else
        newestBaseDigest_.reset();
    std::vector<std::string> paths = basePaths();
    // A cache, written after the save returns and never flushed: a base
    // that a crash cut short either does not parse and is passed over, or
    // holds fewer notes, which a merge keeps rather than loses. The bases
    // stay on disk only (a merge reads them): in memory they would be up to
    // six copies of the notes file. A version already the base is not
    // written again, so that start-ups do not push the older ones out.
    pmfile::later([paths = std::move(paths), bytes = std::move(bytes)] {
        if (fileHolds(paths[0], bytes))
            return;
        std::string error;
        if (!pmstate::makeFolderFor(paths[0], &error))
            return;
        for (int age = kOlderBases - 1; age >= 0; --age)
            std::rename(paths[size_t(age)].c_str(), paths[size_t(age) + 1].c_str());
        pmfile::writeCache(paths[0], bytes.data(), bytes.size());
    });
}

// The version an arriving one most likely descends from: the one of the
// history that holds most of its records, then most of the parts of the
// notes that every version has (a new note's default look says nothing).
// On a tie the older, and for a conflict file never its own version: a
// base older than the real one only keeps a change twice (or brings back a
// note deleted there), a newer one would take one side's change for the
// other's and lose it; an engine may replace the notes file with the other
// machine's version before it has seen this copy's last save.
NotesImage NoteStore::chooseBase(const NotesImage& theirs, bool conflictFile) const
{
    std::vector<NotesImage> candidates;
    for (const std::string& bytes : readHistory()) {
        NotesImage candidate;
        std::string problem;
        if (notesimage::parse(bytes.data(), bytes.size(), &candidate, &problem)
            && !(conflictFile && notemerge::sameNotes(candidate, theirs)))
            candidates.push_back(std::move(candidate));
    }
    std::set<std::string> records;
    std::map<USHORT, const NoteImage*> theirsByNumber;
    for (const NoteImage& n : theirs.notes) {
        records.insert(n.recordBytes());
        theirsByNumber.emplace(n.number, &n);
    }
    std::set<USHORT> everywhere;
    for (const auto& [number, n] : theirsByNumber)
        everywhere.insert(number);
    for (const NotesImage& c : candidates) {
        std::set<USHORT> here;
        for (const NoteImage& n : c.notes)
            here.insert(n.number);
        for (auto it = everywhere.begin(); it != everywhere.end();)
            it = here.count(*it) ? std::next(it) : everywhere.erase(it);
    }
    int best = -1;
    std::pair<long, long> bestScore{-1, -1};
    for (int i = 0; i < int(candidates.size()); ++i) {
        const NotesImage& c = candidates[size_t(i)];
        std::pair<long, long> score{c.defaultAppearance == theirs.defaultAppearance ? 1 : 0, 0};
        for (const NoteImage& n : c.notes) {
            score.first += long(records.count(n.recordBytes()));
            auto t = theirsByNumber.find(n.number);
            if (!everywhere.count(n.number) || t == theirsByNumber.end())
                continue;
            score.second += n.text == t->second->text ? 1 : 0;
            for (notesimage::Part p : notesimage::kParts)
                score.second += notesimage::part(n.appearance, p) == notesimage::part(t->second->appearance, p);
        }
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    // With no history the notes are matched by number alone: what both sides
    // hold alike is kept once, everything else twice; nothing is lost.
    return best < 0 ? NotesImage{} : std::move(candidates[size_t(best)]);
}

bool NoteStore::isConflictName(const std::string& name) const
{
    std::string own = baseName(pmfile::resolve(fileName));
    if (!endsWith(own, ".not"))
        return false;
    std::string stem = own.substr(0, own.size() - 4);
    if (!endsWith(name, ".not"))
        return false;
    return startsWith(name, stem + ".sync-conflict-") || startsWith(name, stem + " (conflicted copy ");
}

void NoteStore::otherVersionsArrived(void* context, const std::vector<std::string>& names)
{
    auto* store = static_cast<NoteStore*>(context);
    std::string own = baseName(pmfile::resolve(store->fileName));
    // The file itself first: a conflict file is often this copy's own
    // version that the engine moved aside for the other's.
    for (const std::string& name : names)
        if (name == own)
            store->takeInOtherVersion(store->fileName, false);
    // Every conflict file, also those of earlier reports that the notes
    // file did not hold yet.
    bool any = false;
    for (const std::string& name : names)
        any = any || name == own || store->isConflictName(name);
    if (any)
        store->takeInConflictFiles();
}

void NoteStore::takeInConflictFiles()
{
    std::string dir = pmfile::directoryOf(pmfile::resolve(fileName));
    std::vector<std::string> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (isConflictName(e->d_name))
                found.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(found.begin(), found.end());
    for (const std::string& name : found)
        takeInOtherVersion(dir + "/" + name, true);
}

void NoteStore::watchForOtherVersions()
{
    std::string dir = pmfile::directoryOf(pmfile::resolve(fileName));
    pmfile::watchDirectory(dir, &NoteStore::otherVersionsArrived, this, kSettleMs);
    // Conflict files left while no copy ran.
    takeInConflictFiles();
}

// The running notes as the notes file would hold them, slot by slot: the
// k-th note of the image is the k-th note in the slots.
bool NoteStore::runningImage(NotesImage* out, std::vector<Note*>* notes)
{
    std::string bytes;
    ByteDigest::Value digest;
    std::string problem;
    if (!fileBytes(&bytes, &digest) || !notesimage::parse(bytes.data(), bytes.size(), out, &problem))
        return false;
    notes->clear();
    for (Note* n : slots)
        if (n)
            notes->push_back(n);
    // Deleted notes kept in the notes file for want of their own file are
    // written by every save anyway; they take no part in a merge.
    if (out->notes.size() < notes->size())
        return false;
    out->notes.resize(notes->size());
    return true;
}

Note* NoteStore::noteFromImage(const NoteImage& image)
{
    std::string record = image.recordBytes();
    return noteFromBytes(record);
}

void NoteStore::applyMerge(const MergeOutcome& m, const NotesImage& ours, const std::vector<Note*>& notes)
{
    std::vector<bool> continued(notes.size(), false);
    std::vector<const NoteImage*> added;
    for (size_t i = 0; i < m.merged.notes.size(); ++i) {
        const NoteImage& merged = m.merged.notes[i];
        const int from = m.fromOurs[i];
        if (from < 0 || size_t(from) >= notes.size()) {
            added.push_back(&merged);
            continue;
        }
        continued[size_t(from)] = true;
        if (merged == ours.notes[size_t(from)])
            continue;   // untouched: its window keeps its focus and caret
        Note* old = notes[size_t(from)];
        Note* fresh = noteFromImage(merged);
        if (pmtrace::storeTraced())
            pmtrace::traceStore("merge: note #%u now \"%.200s\"", unsigned(merged.number), merged.text.c_str());
        if (!fresh)
            continue;   // out of memory: this copy's version stays
        for (Note*& slot : slots)
            if (slot == old) {
                listWindow->removeEntry(old);
                delete old;
                slot = fresh;
                listWindow->addEntry(fresh);
                break;
            }
    }
    // Notes the other side deleted go where a deletion here would.
    std::set<std::string> deletedRecords;
    for (const NoteImage& d : m.deleted)
        deletedRecords.insert(d.recordBytes());
    beginDeletion();
    for (size_t i = 0; i < notes.size(); ++i) {
        if (continued[i])
            continue;
        if (deletedRecords.count(ours.notes[i].recordBytes()))
            deleteNote(notes[i]);
        else
            dropNote(notes[i]);   // beyond the 512: in the overflow copy
    }
    endDeletion();
    for (const NoteImage* image : added) {
        if (pmtrace::storeTraced())
            pmtrace::traceStore("merge: note #%u added \"%.200s\"", unsigned(image->number), image->text.c_str());
        if (Note* fresh = noteFromImage(*image))
            if (!addNote(fresh))
                delete fresh;
    }
    if (m.merged.defaultAppearance != ours.defaultAppearance) {
        std::string block = m.merged.defaultAppearance;
        if (FILE* stream = fmemopen(block.data(), block.size(), "rb")) {
            delete defaultAppearance;
            defaultAppearance = new NoteAppearance(stream);
            std::fclose(stream);
        }
    }
}

void NoteStore::reportMerge(const MergeOutcome& m)
{
    if (!m.keptTwice.empty()) {
        std::string which;
        for (const auto& [kept, second] : m.keptTwice) {
            if (!which.empty())
                which += ", ";
            which += "#" + std::to_string(kept) + " and #" + std::to_string(second);
        }
        errorBox("NOTES MERGED",
                 "Another version of the notes file (\"%s\") changed the same notes as this one. Both versions "
                 "were kept, as notes %s.",
                 fileName, which.c_str());
    }
    if (!m.overflow.empty()) {
        NotesImage rest;
        rest.defaultAppearance = m.merged.defaultAppearance;
        rest.notes = m.overflow;
        std::string copy = pmfile::freshName(fileName, "overflow");
        std::string bytes = rest.fileBytes(), error;
        if (!copy.empty() && pmfile::writeWhole(copy, bytes.data(), bytes.size(), &error, nullptr, false))
            errorBox("NOTES FILE ERROR",
                     "Merging another version of the notes file (\"%s\") gave more than %d notes. The %lu that do "
                     "not fit were kept as \"%s\".",
                     fileName, kMaxNotes, static_cast<unsigned long>(m.overflow.size()), copy.c_str());
        else
            errorBox("NOTES FILE ERROR",
                     "Merging another version of the notes file (\"%s\") gave more than %d notes, and the %lu that "
                     "do not fit could not be kept.",
                     fileName, kMaxNotes, static_cast<unsigned long>(m.overflow.size()));
    }
}

// Whether the notes file on disk, as this copy last read or wrote it, holds
// every note of a conflict file (a merge against base would add nothing).
// Not while the file holds a version not merged yet, nor while it is the
// conflict file's very version: then the engine is still putting the other
// version in place.
bool NoteStore::notesFileHolds(const NotesImage& conflict, const NotesImage* base)
{
    std::string bytes, problem;
    pmfile::FileIdentity id;
    NotesImage disk;
    if (!pmfile::readWhole(fileName, kMaxFileBytes, &bytes, &id) || !(id == known_)
        || !notesimage::parse(bytes.data(), bytes.size(), &disk, &problem) || notemerge::sameNotes(disk, conflict))
        return false;
    return holdsEvery(disk, conflict) || (base && notemerge::merge(*base, disk, conflict, kMaxNotes).oursUnchanged);
}

bool NoteStore::takeInOtherVersion(const std::string& path, bool conflictFile)
{
    if (merging_ || protectFile_)
        return false;
    std::string bytes;
    pmfile::FileIdentity id;
    if (!pmfile::readWhole(path, kMaxFileBytes, &bytes, &id))
        return false;
    if (!conflictFile && id == known_)
        return false;   // this copy's own save
    if (pmtrace::storeTraced())
        pmtrace::traceStore("merge: reading \"%s\"", path.c_str());
    NotesImage theirs;
    std::string problem;
    // A damaged version is left to the check before the next save, which
    // keeps it as a copy.
    if (!notesimage::parse(bytes.data(), bytes.size(), &theirs, &problem))
        return false;
    NotesImage ours;
    std::vector<Note*> notes;
    if (!runningImage(&ours, &notes))
        return false;
    // A conflict file merged before (its second versions renumbered) is
    // not merged again.
    if (conflictFile && holdsEvery(ours, theirs)) {
        if (notesFileHolds(theirs, nullptr)) {
            pmtrace::traceStore("merge: removed \"%s\"", path.c_str());
            unlink(path.c_str());
        }
        return true;
    }
    const NotesImage base = chooseBase(theirs, conflictFile);
    const MergeOutcome m = notemerge::merge(base, ours, theirs, kMaxNotes);
    merging_ = true;
    if (!m.oursUnchanged)
        applyMerge(m, ours, notes);
    merging_ = false;
    bool done;
    if (!conflictFile) {
        known_ = id;
        if (notemerge::sameNotes(m.merged, theirs)) {
            // Nothing to write: the other side's file is the new base, and
            // writing it back would only start the next sync.
            keepBase(std::move(bytes));
            digestKnown_ = fileBytes(nullptr, &lastDigest_);
            done = true;
        } else {
            done = saveAll();
        }
    } else {
        // Written only where it adds something: while the engine puts its
        // version of the notes file in place, a save would only start
        // another conflict.
        done = m.oursUnchanged || saveAll();
        // Removed once the notes file on disk holds every note of it (a
        // merge into that file changes nothing), else kept for the next
        // look, when the engine has put its version in place.
        if (done && notesFileHolds(theirs, &base)) {
            pmtrace::traceStore("merge: removed \"%s\"", path.c_str());
            unlink(path.c_str());
        }
    }
    reportMerge(m);
    return done;
}
