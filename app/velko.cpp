#include "app/velko.h"
#include "app/appprofile.h"
#include "app/globals.h"
#include "platform/pm.h"

HAB g_hab = 0;
Profile* g_profile = nullptr;
NoteStore* g_noteStore = nullptr;

int velkoMain()
{
    g_hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(g_hab, 0);
    g_profile = new AppProfile(g_settingItems, "velko.ini", 1);

    QMSG msg;
    while (WinGetMsg(g_hab, &msg, NULLHANDLE, 0, 0))
        WinDispatchMsg(g_hab, &msg);

    delete g_profile;
    g_profile = nullptr;
    WinDestroyMsgQueue(queue);
    WinTerminate(g_hab);
    return 0;
}
