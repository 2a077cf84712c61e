#include "store/notestore.h"
#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "app/windowhelpers.h"
#include "find/finddialog.h"
#include "note/note.h"
#include "note/noteappearance.h"
#include "notelist/notelistwindow.h"
#include "output/outputdialog.h"
#include "platform/pmstate.h"

#include <cstdio>

NoteStore::NoteStore(PCSZ name)
{
    std::snprintf(fileName, sizeof(fileName), "%s", name ? name : "");
    const void* block = g_profile ? g_profile->getData(SET_NOTELIST_WD, nullptr) : nullptr;
    if (!block)
        block = &g_defaultWindowData;
    listWindow = new NoteListWindow(this, static_cast<const WindowData*>(block));
    listWindow->disableUpdate();
    load(fileName);
    // Outside the notes directory, so that a synced folder carries none of it.
    deleted.load(pmstate::fileFor(pmfile::directoryOf(fileName), "deleted"));
    listWindow->enableUpdate(TRUE);
    outputDialog = new OutputDialog(this);
    findDialog = new FindDialog(this);
    reportLoadProblem();
    reportDeletedNotesProblem();
    // A feature beyond the original program: versions of the notes file
    // that a sync engine brings are merged into the running notes.
    watchForOtherVersions();
}

BOOL NoteStore::addNote(Note* note)
{
    if (count >= kMaxNotes)
        return FALSE;
    ++count;
    for (Note*& slot : slots)
        if (!slot) {
            slot = note;
            break;
        }
    listWindow->addEntry(note);
    return TRUE;
}

USHORT NoteStore::nextFreeNumber()
{
    for (ULONG n = 0; n < 0xFFFF; ++n) {
        bool used = false;
        for (Note* slot : slots)
            if (slot && slot->number == n) {
                used = true;
                break;
            }
        if (!used)
            return static_cast<USHORT>(n);
    }
    return 0xFFFF;
}

Note* NoteStore::newNote()
{
    // A store that has no template (its file could not be read) uses the
    // built-in one.
    if (!defaultAppearance)
        defaultAppearance = new NoteAppearance();
    Note* note = new Note(this, defaultAppearance);
    note->number = nextFreeNumber();
    if (!addNote(note)) {
        delete note;
        return nullptr;
    }
    return note;
}

BOOL NoteStore::saveAll()
{
    if (save(nullptr))
        return TRUE;
    errorBox("FILE ERROR", "The notes could not be saved to \"%s\": %s.", fileName, lastSaveError.c_str());
    return FALSE;
}

void NoteStore::autosave()
{
    // A file that is not saved over was told at start-up; a save already
    // under way (its message box open) is not started again. With nothing
    // changed since its last save nothing is written, so that a second
    // copy's save stays unopposed.
    if (protectFile_ || autosaving_ || unchangedSinceLastSave())
        return;
    autosaving_ = true;
    if (save(nullptr)) {
        autosaveFailureTold_ = false;
    } else if (!autosaveFailureTold_) {
        autosaveFailureTold_ = true;
        errorBox("FILE ERROR", "The notes could not be saved to \"%s\": %s.", fileName, lastSaveError.c_str());
    }
    autosaving_ = false;
}
