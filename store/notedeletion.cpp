// Deleting notes so that they can come back: each deletion is kept in the
// file of deleted notes before the notes file loses it, and Ctrl+Z in the
// main window brings the latest back.
#include "app/windowhelpers.h"
#include "note/note.h"
#include "notelist/notelistwindow.h"
#include "platform/pmdos.h"
#include "platform/pmfile.h"
#include "platform/pmstate.h"
#include "store/notestore.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The note's record as the notes file holds it.
bool takeRecord(Note* note, std::string* record)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (!stream)
        return false;
    bool ok = note->write(stream) != FALSE;
    ok = std::fclose(stream) == 0 && ok;
    if (ok && buffer)
        record->assign(buffer, size);
    std::free(buffer);
    return ok && buffer;
}

}  // namespace

void NoteStore::dropNote(Note* note)
{
    for (Note*& slot : slots)
        if (slot == note) {
            slot = nullptr;
            delete note;
            --count;
            break;
        }
    listWindow->removeEntry(note);
}

BOOL NoteStore::deleteNote(Note* note)
{
    if (!note) {
        note = listWindow->currentNote();
        if (!note)
            return TRUE;
    }
    int slot = -1;
    for (int i = 0; i < kMaxNotes && slot < 0; ++i)
        if (slots[i] == note)
            slot = i;
    if (slot >= 0 && note->window) {
        DeletedNotes::KeptNote kept;
        kept.slot = static_cast<uint16_t>(slot);
        if (!takeRecord(note, &kept.record)) {
            errorBox("ERROR", "Note #%d could not be copied for keeping, so it was not deleted.", note->number);
            return FALSE;
        }
        if (deletionOpen_ && deletionStarted_) {
            deleted.deletions.back().notes.push_back(std::move(kept));
        } else {
            DeletedNotes::Deletion d;
            d.time = static_cast<int64_t>(std::time(nullptr));
            d.notes.push_back(std::move(kept));
            deleted.deletions.push_back(std::move(d));
            deletionStarted_ = deletionOpen_;
        }
    }
    dropNote(note);
    return TRUE;
}

void NoteStore::beginDeletion()
{
    deletionOpen_ = true;
    deletionStarted_ = false;
}

void NoteStore::endDeletion() { deletionOpen_ = deletionStarted_ = false; }

bool NoteStore::numberInUse(USHORT number) const
{
    for (Note* slot : slots)
        if (slot && slot->number == number)
            return true;
    return false;
}

// A note from a kept record, under a free number when its own is taken;
// null when the record does not load.
Note* NoteStore::noteFromRecord(const std::string& kept)
{
    std::string record = kept;
    USHORT number = static_cast<USHORT>(static_cast<unsigned char>(record[0])
                                        | (static_cast<unsigned char>(record[1]) << 8));
    if (numberInUse(number)) {
        number = nextFreeNumber();
        record[0] = static_cast<char>(number & 0xFF);
        record[1] = static_cast<char>(number >> 8);
    }
    return noteFromBytes(record);
}

// A note read from one record's bytes, as a load reads it from the file;
// null when the record does not load.
Note* NoteStore::noteFromBytes(std::string& record)
{
    FILE* stream = fmemopen(record.data(), record.size(), "rb");
    if (!stream)
        return nullptr;
    auto* note = new Note(this, stream, nullptr, 0);
    std::fclose(stream);
    if (!note->loadedOk) {
        delete note;
        return nullptr;
    }
    return note;
}

BOOL NoteStore::undoDeletion()
{
    DeletedNotes::Deletion* d = deleted.latest();
    if (!d) {
        DosBeep(1000, 10);
        return FALSE;
    }
    unsigned long n = static_cast<unsigned long>(d->notes.size());
    if (count + n > kMaxNotes) {
        errorBox("ERROR",
                 "There is no room to bring back the last deletion (%lu note%s): Velko holds %u notes and can hold "
                 "no more than %d. The deletion stays kept.",
                 n, n == 1 ? "" : "s", unsigned(count), kMaxNotes);
        return FALSE;
    }
    std::vector<Note*> back;
    for (const DeletedNotes::KeptNote& kept : d->notes) {
        Note* note = noteFromRecord(kept.record);
        if (!note) {
            // All or nothing, so that the deletion stays whole for later.
            for (Note* b : back)
                dropNote(b);
            errorBox("ERROR", "The last deletion could not be brought back (out of memory). It stays kept.");
            return FALSE;
        }
        // Back in its own slot where that is free, so that the notes file
        // keeps its order.
        if (kept.slot < kMaxNotes && !slots[kept.slot]) {
            slots[kept.slot] = note;
            ++count;
            listWindow->addEntry(note);
        } else {
            addNote(note);
        }
        back.push_back(note);
    }
    // Left in the file until the notes file has these notes, so that no
    // moment holds them in neither.
    if (d->inFile)
        d->restored = true;
    else
        deleted.deletions.erase(deleted.deletions.begin() + (d - deleted.deletions.data()));
    saveAll();
    return TRUE;
}

bool NoteStore::keepDeletedNotes(bool dropRestored)
{
    if (deleted.write(static_cast<int64_t>(std::time(nullptr)), dropRestored)) {
        deletedNotesFailureTold_ = false;
        return true;
    }
    if (!deletedNotesFailureTold_) {
        deletedNotesFailureTold_ = true;
        errorBox("FILE ERROR",
                 "The file of deleted notes (\"%s\") could not be written: %s. Until it can be, the notes closed "
                 "since stay in the notes file (\"%s\") and come back at the next start.",
                 deleted.path.c_str(), deleted.lastError.c_str(), fileName);
    }
    return false;
}

void NoteStore::reportDeletedNotesProblem()
{
    if (deleted.problem.empty())
        return;
    const char* path = deleted.path.c_str();
    if (deleted.notRegular)
        errorBox("DELETED NOTES FILE ERROR",
                 "The file of deleted notes (\"%s\") is not a regular file. Velko will not read it or save over it; "
                 "notes closed now stay in the notes file and come back at the next start.",
                 path);
    else if (!deleted.damagedCopy.empty())
        errorBox("DELETED NOTES FILE ERROR", "The file of deleted notes (\"%s\") %s. A copy of it was kept as \"%s\".",
                 path, deleted.problem.c_str(), deleted.damagedCopy.c_str());
    else
        errorBox("DELETED NOTES FILE ERROR",
                 "The file of deleted notes (\"%s\") %s. No copy of it could be made, so Velko will not save over "
                 "it; notes closed now stay in the notes file and come back at the next start.",
                 path, deleted.problem.c_str());
    // Told now; a save need not tell it again.
    deletedNotesFailureTold_ = deleted.protect;
}
