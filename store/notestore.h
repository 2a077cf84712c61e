// All notes of a run: 512 slots, numbering, creation and deletion, and the
// notes file.
#pragma once

#include "platform/pmfile.h"
#include "platform/pmtypes.h"
#include "store/bytedigest.h"

#include <string>

class FindDialog;
class Note;
class NoteAppearance;
class NoteListWindow;
class OutputDialog;

constexpr int kMaxNotes = 512;

class NoteStore {
public:
    explicit NoteStore(PCSZ fileName);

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
    BOOL deleteNote(Note* note);
    Note* newNote();
    USHORT nextFreeNumber();
    // One search step from the search cursor (find/searchstep.cpp): 1 when
    // a match was found (and replaced, with replacing on), 0 with a beep
    // when the search ran past the last note. first starts at the first note.
    int findInNotes(int first);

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

private:
    void keepDamagedCopy(PCSZ name, const char* problem);
    void reportLoadProblem();
    BOOL writeNotes(FILE* file);
    bool keepOtherVersion(PCSZ name, std::string* copy, bool* linked);
    bool fileBytes(std::string* bytes, ByteDigest::Value* digest);
    bool unchangedSinceLastSave();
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
    bool autosaveFailureTold_ = false;
    bool autosaving_ = false;
};
