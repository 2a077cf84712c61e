#include "app/velko.h"
#include "app/appprofile.h"
#include "app/globals.h"
#include "notelist/notelistwindow.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <cstdio>
#include <cstring>

HAB g_hab = 0;
Profile* g_profile = nullptr;
NoteStore* g_noteStore = nullptr;

namespace {

void autosaveNotes() { g_noteStore->autosave(); }

}  // namespace

int velkoStart(int argc, char** argv)
{
    // Features of this system beyond the original program: "--new-note",
    // and one copy per notes directory.
    USHORT request = DIRREQ_SHOW;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--new-note") == 0) {
            request = CMD_NEWNOTE;
        } else {
            std::fprintf(stderr, "velko: unknown argument \"%s\" (the only one is --new-note)\n", argv[i]);
            return 2;
        }
    }
    switch (WinClaimDirectory(request)) {
    case DIRCLAIM_HANDED:
        return 0;   // the copy running on this directory took it
    case DIRCLAIM_NO_ANSWER:
        std::fprintf(stderr, "velko: a copy of Velko runs on this directory but does not answer\n");
        return 1;
    default:
        return velkoMain(request);
    }
}

int velkoMain(USHORT firstRequest)
{
    g_hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(g_hab, 0);
    // In place before the files are read: a signal during a start-up
    // message ends the program once it can close.
    WinCloseOnSignals(NULLHANDLE);
    g_profile = new AppProfile(g_settingItems, "velko.ini", 1);
    g_noteStore = new NoteStore("velko.not");
    // A logout, kill or Ctrl+C closes the main window as "Exit" does, so
    // the notes and settings are saved.
    WinCloseOnSignals(g_noteStore->listWindow->client);
    WinAutosave(autosaveNotes, 3000, 10000);
    // Later starts on this directory come here instead of running beside it.
    static const USHORT startCommands[] = {CMD_NEWNOTE};
    WinServeDirectory(g_noteStore->listWindow->frame, g_noteStore->listWindow->client, firstRequest, startCommands,
                      1);

    QMSG msg;
    while (WinGetMsg(g_hab, &msg, NULLHANDLE, 0, 0))
        WinDispatchMsg(g_hab, &msg);
    // A start from now on waits until this copy has written its files.
    WinServeDirectory(NULLHANDLE, NULLHANDLE, DIRREQ_SHOW);

    // Non-zero when the notes' last save (the one at close) failed, or the
    // settings could not be written.
    int status = g_noteStore->lastSaveError.empty() ? 0 : 1;
    delete g_profile;
    g_profile = nullptr;
    if (!AppProfile::settingsWritten)
        status = 1;
    // The notes were saved when the main window closed; the store's windows
    // end with the queue.
    delete g_noteStore;
    g_noteStore = nullptr;
    WinDestroyMsgQueue(queue);
    WinTerminate(g_hab);
    return status;
}
