// The notes deleted from one notes directory, kept in a file of their own in
// the state directory so that a deletion can be undone, also after a restart.
//
// File layout (little-endian, no padding): the 22-byte signature, then one
// entry per deletion, oldest first, to the end of the file:
//   8 bytes  the time of the deletion, signed seconds since the epoch
//   2 bytes  k, the number of notes it deleted (1 to 512)
//   k times  2 bytes the store slot the note was in (0 to 511, or 0xFFFF:
//            none), 4 bytes record length r, then r bytes: the note's record
//            exactly as the notes file holds it (number, appearance block,
//            text).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class DeletedNotes {
public:
    struct KeptNote {
        uint16_t slot = 0xFFFF;             // where it was in the store's table
        std::string record;                 // its record, byte for byte
    };
    // One deletion: a note closed, or every note of one "For selected" close.
    struct Deletion {
        int64_t time = 0;                   // when, in seconds since the epoch
        std::vector<KeptNote> notes;        // in the order they were deleted
        bool inFile = false;                // the file holds it
        bool restored = false;              // back among the notes; the file keeps it until the notes file has them
    };

    // A deletion stays in the file at least this long, however many there are.
    static constexpr int64_t kKeepSeconds = 30LL * 24 * 60 * 60;
    static constexpr size_t kMaxNotesPerDeletion = 512;
    static constexpr uint16_t kNoSlot = 0xFFFF;

    // Reads the file at path. A missing file holds no deletions; a damaged
    // one is kept as a copy, and what comes before the damage is read.
    void load(const std::string& path);
    // Writes the file through the safe save: every deletion but those older
    // than kKeepSeconds at now and, with dropRestored, those restored (which
    // then leave memory too). False with the reason in lastError.
    bool write(int64_t now, bool dropRestored);
    // The bytes write would write.
    std::string fileBytes(int64_t now, bool dropRestored) const;

    bool anyNotInFile() const;
    bool anyRestored() const;
    // The most recent deletion not restored yet, or null.
    Deletion* latest();

    std::vector<Deletion> deletions;
    std::string path;
    std::string problem;       // what was wrong with the file when it was read
    std::string damagedCopy;   // where its bytes were kept then
    bool notRegular = false;   // a device, a FIFO or a folder: neither read nor written
    bool protect = false;      // not to be written over
    std::string lastError;     // why the last write failed

private:
    bool expired(const Deletion& d, int64_t now) const;
    void keepDamagedCopy(const char* what);
    bool copyIsLink_ = false;
};

// Reads the entries of an open file of deleted notes, signature included,
// into *out: "" when the file is whole, else what is wrong with it (the
// deletions before the damage are in *out). Allocates no more than the
// file holds.
std::string readDeletedNotes(FILE* file, std::vector<DeletedNotes::Deletion>* out);

// Whether a note record's own lengths (font name, text) add up to its size.
bool isWholeNoteRecord(const std::string& record);
