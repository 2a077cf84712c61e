// All notes of a run: 512 slots, numbering, creation and deletion, and the
// notes file.
#pragma once

#include "platform/pmfile.h"
#include "platform/pmtypes.h"
#include "store/bytedigest.h"
#include "store/deletednotes.h"
#include "store/notesimage.h"

#include <vector>

#include <optional>
#include <string>

class FindDialog;
class Note;
class NoteAppearance;
class NoteListWindow;
class OutputDialog;
struct MergeOutcome;

constexpr int kMaxNotes = 512;

class NoteStore {
public:
    explicit NoteStore(PCSZ fileName);
    ~NoteStore();

    int load(PCSZ fileName);
    // Writes the whole file through a temporary file and a rename, so that
    // a failure at any point leaves the previous file whole.
    BOOL save(PCSZ fileName);
    // save, and an error box naming the file and the reason when it fails.
    BOOL saveAll();
    // save, a few seconds after the last change; a failure is told once,
    // until a save succeeds again.
    void autosave();
    BOOL addNote(Note* note);
    // Keeps the note's record among the deleted notes, then destroys it.
    // FALSE (and an error box) only when its record could not be taken: the
    // note then stays.
    BOOL deleteNote(Note* note);
    // The notes deleted between these two calls are one deletion, which
    // comes back whole.
    void beginDeletion();
    void endDeletion();
    // Brings back the most recent deletion that is not back yet, each note
    // where it was and under its own number unless another note has it, and
    // saves. FALSE when there is none, or no room for it (told).
    BOOL undoDeletion();
    Note* newNote();
    USHORT nextFreeNumber();
    // One search step from the search cursor (find/searchstep.cpp): 1 when
    // a match was found (and replaced, with replacing on), 0 with a beep
    // when the search ran past the last note. first starts at the first note.
    int findInNotes(int first);
    // Merges a version of the notes file that another program wrote (the
    // notes file itself, or a sync engine's conflict file, which is removed
    // once the notes file holds it) into the running notes, and saves where
    // the merge differs from that version. False when nothing was merged
    // (the version is this copy's own, or damaged).
    bool takeInOtherVersion(const std::string& path, bool conflictFile);
    // Whether a file of the notes file's directory is a sync engine's
    // conflict file for it.
    bool isConflictName(const std::string& name) const;

    char fileName[260] = {};
    NoteListWindow* listWindow = nullptr;
    Note* slots[kMaxNotes] = {};
    USHORT count = 0;
    NoteAppearance* defaultAppearance = nullptr;
    OutputDialog* outputDialog = nullptr;
    FindDialog* findDialog = nullptr;
    USHORT searchSlot = 0;
    LONG searchPosition = 0;

    // Why the last save failed, for the user.
    std::string lastSaveError;
    // What was wrong with the file at load, and where its copy was kept;
    // empty when it loaded whole.
    std::string loadProblem;
    std::string damagedCopy;
    // The notes deleted from this directory, in the state directory.
    DeletedNotes deleted;

private:
    void keepDamagedCopy(PCSZ name, const char* problem);
    // Merging other versions (store/notesync.cpp).
    static void otherVersionsArrived(void* context, const std::vector<std::string>& names);
    void watchForOtherVersions();
    void takeInConflictFiles();
    bool notesFileHolds(const NotesImage& conflict, const NotesImage* base);
    // The versions this copy read or wrote lately, oldest first, as kept on
    // disk; the last is the base. A merge takes the one an arriving version
    // shares most with as their common version.
    std::vector<std::string> readHistory() const;
    std::vector<std::string> basePaths() const;   // the newest first
    // Takes the bytes over, unless their digest (where the caller has it)
    // is that of the bytes it was given last.
    void keepBase(std::string&& bytes, const ByteDigest::Value* digest = nullptr);
    NotesImage chooseBase(const NotesImage& theirs, bool conflictFile) const;
    bool runningImage(NotesImage* out, std::vector<Note*>* notes);
    Note* noteFromImage(const NoteImage& image);
    void applyMerge(const MergeOutcome& m, const NotesImage& ours, const std::vector<Note*>& notes);
    void reportMerge(const MergeOutcome& m);
    bool merging_ = false;
    void reportLoadProblem();
    BOOL writeNotes(FILE* file);
    bool keepOtherVersion(PCSZ name, std::string* copy, bool* linked);
    bool fileBytes(std::string* bytes, ByteDigest::Value* digest);
    bool unchangedSinceLastSave();
    // Writes the file of deleted notes; a failure is told once, until a
    // write succeeds again.
    bool keepDeletedNotes(bool dropRestored);
    void reportDeletedNotesProblem();
    Note* noteFromRecord(const std::string& record);
    Note* noteFromBytes(std::string& record);
    bool numberInUse(USHORT number) const;
    // Empties the note's slot, destroys it and removes its entry.
    void dropNote(Note* note);
    // A deletion between beginDeletion and endDeletion, and whether its
    // first note is in already.
    bool deletionOpen_ = false;
    bool deletionStarted_ = false;
    bool deletedNotesFailureTold_ = false;
    // Set when a damaged file could not be copied: it must not be replaced.
    bool protectFile_ = false;
    // The file is a device, a FIFO or a directory.
    bool notRegular_ = false;
    // The damaged file's copy is a second link to its bytes.
    bool copyIsLink_ = false;
    // The file as this copy last read or wrote it.
    pmfile::FileIdentity known_;
    // The digest of what this copy last read or wrote, once there is one.
    bool digestKnown_ = false;
    ByteDigest::Value lastDigest_{};
    // The size of the file as last put together.
    size_t sizeHint_ = 0;
    // The last save's buffer, kept for the next one: its memory is neither
    // given back nor faulted in again each time.
    std::string saveBuffer_;
    // The digest of the bytes keepBase() took last, where it was given one.
    std::optional<ByteDigest::Value> newestBaseDigest_;
    bool autosaveFailureTold_ = false;
    bool autosaving_ = false;
};
