// Feeds arbitrary bytes to the notes-file loader as velko.not and tears the
// store down again, so that every run starts from the same state.
#include "app/globals.h"
#include "app/profile.h"
#include "note/note.h"
#include "notelist/notelistwindow.h"
#include "find/finddialog.h"
#include "note/noteappearance.h"
#include "output/outputdialog.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "store/notestore.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    static char dir[] = "/tmp/velko-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0)
        std::abort();
    // The deleted notes' file stays in here too.
    setenv("XDG_STATE_HOME", dir, 1);
    g_hab = WinInitialize(0);
    WinCreateMsgQueue(g_hab, 0);
    g_profile = new Profile(g_settingItems, nullptr, 0);
    // Answers each message box with OK, so a complaint about the input does not wait for a user.
    pmauto::onMessageBox([](const pmauto::MessageBoxSeen&) { return ULONG(MBID_OK); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen("velko.not", "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    auto* store = new NoteStore("velko.not");
    // Aborting is how a broken limit reaches the fuzzer: it counts as a crash and the input is
    // kept.
    if (store->count > kMaxNotes)
        std::abort();
    for (Note* note : store->slots)
        if (note)
            store->deleteNote(note);
    // Both handles are read through listWindow, so they go before it is deleted.
    WinDestroyWindow(store->listWindow->frame);
    WinDestroyWindow(store->listWindow->menu);
    delete store->listWindow;
    delete store->defaultAppearance;
    delete store->outputDialog;
    delete store->findDialog;
    delete store;
    pmauto::clearMessageBoxes();
    pmauto::pump();

    // The pattern also takes files whose names only begin with velko.not, so none reaches the next
    // run.
    for (const QString& name : QDir(".").entryList({"velko.not*"}, QDir::Files))
        QFile::remove(name);
    return 0;
}
