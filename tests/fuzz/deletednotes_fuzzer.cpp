// Feeds arbitrary bytes to the reader of the file of deleted notes, through
// the real start-up (the damage message included), then brings the latest
// deletion back into real windows with Ctrl+Z's command, which also writes
// both files again; every run starts from the same state.
#include "app/globals.h"
#include "app/profile.h"
#include "find/finddialog.h"
#include "note/note.h"
#include "note/noteappearance.h"
#include "notelist/notelistwindow.h"
#include "output/outputdialog.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "platform/pmfile.h"
#include "platform/pmstate.h"
#include "store/notestore.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string deletedFile;
std::string workDir;

// The run's directory goes with the run.
void removeWorkDir() { QDir(QString::fromStdString(workDir)).removeRecursively(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A file system in memory where there is one: every run saves.
    static char shm[] = "/dev/shm/velko-fuzz-XXXXXX";
    static char tmp[] = "/tmp/velko-fuzz-XXXXXX";
    const char* dir = mkdtemp(shm);
    if (!dir)
        dir = mkdtemp(tmp);
    if (!dir || chdir(dir) != 0)
        std::abort();
    workDir = dir;
    std::atexit(removeWorkDir);
    setenv("XDG_STATE_HOME", dir, 1);
    deletedFile = pmstate::fileFor(dir, "deleted");
    std::string error;
    if (!pmstate::makeFolderFor(deletedFile, &error))
        std::abort();
    g_hab = WinInitialize(0);
    WinCreateMsgQueue(g_hab, 0);
    g_profile = new Profile(g_settingItems, nullptr, 0);
    pmauto::onMessageBox([](const pmauto::MessageBoxSeen&) { return ULONG(MBID_OK); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(deletedFile.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    auto* store = new NoteStore("velko.not");
    size_t before = store->deleted.deletions.size();
    store->undoDeletion();
    if (store->count > kMaxNotes || store->deleted.deletions.size() > before)
        std::abort();
    for (Note* note : store->slots)
        if (note)
            store->deleteNote(note);
    WinDestroyWindow(store->listWindow->frame);
    WinDestroyWindow(store->listWindow->menu);
    delete store->listWindow;
    delete store->defaultAppearance;
    delete store->outputDialog;
    delete store->findDialog;
    delete store;
    pmauto::clearMessageBoxes();
    pmauto::pump();

    for (const QString& name : QDir(".").entryList({"velko.not*"}, QDir::Files))
        QFile::remove(name);
    const QString stateDir = QString::fromStdString(pmfile::directoryOf(deletedFile));
    for (const QString& name : QDir(stateDir).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(stateDir + "/" + name);
    return 0;
}
