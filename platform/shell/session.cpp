// The desktop session's request to save reaches the program's main windows
// (the frames in the task list) as WM_SAVEAPPLICATION.
#include "shell/session.h"
#include "kernel/wincore.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace pmcore {

void connectSession()
{
    static bool connected = false;
    if (connected || !qGuiApp)
        return;
    connected = true;
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, [](QSessionManager&) {
        std::vector<HWND> frames = desktop().children;
        for (HWND h : frames)
            if (WindowRecord* rec = find(h); rec && isFrame(*rec) && WinQuerySwitchHandle(h, 0))
                WinSendMsg(h, WM_SAVEAPPLICATION, nullptr, nullptr);
    });
}

}  // namespace pmcore
