#include "app/velko.h"
#include "app/appprofile.h"
#include "app/globals.h"
#include "notelist/notelistwindow.h"
#include "platform/pm.h"
#include "store/notestore.h"

HAB g_hab = 0;
Profile* g_profile = nullptr;
NoteStore* g_noteStore = nullptr;

int velkoMain()
{
    g_hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(g_hab, 0);
    g_profile = new AppProfile(g_settingItems, "velko.ini", 1);
    g_noteStore = new NoteStore("velko.not");
    // A logout, kill or Ctrl+C closes the main window as "Exit" does, so
    // the notes and settings are saved.
    WinCloseOnSignals(g_noteStore->listWindow->client);

    QMSG msg;
    while (WinGetMsg(g_hab, &msg, NULLHANDLE, 0, 0))
        WinDispatchMsg(g_hab, &msg);

    delete g_profile;
    g_profile = nullptr;
    // The notes were saved when the main window closed; the store's windows
    // end with the queue.
    delete g_noteStore;
    g_noteStore = nullptr;
    WinDestroyMsgQueue(queue);
    WinTerminate(g_hab);
    return 0;
}
