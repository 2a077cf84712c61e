// Termination signals become close requests, delivered through the
// message queue on the program's own thread.
#include "kernel/wincore.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
HWND closeTarget = 0;

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the notifier does the rest.
    [[maybe_unused]] ssize_t n = write(pipeFds[1], &byte, 1);
}

}  // namespace

BOOL WinCloseOnSignals(HWND hwnd)
{
    closeTarget = hwnd;
    if (pipeFds[0] < 0) {
        if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
            return FALSE;
        auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char buffer[64];
            while (read(pipeFds[0], buffer, sizeof(buffer)) > 0) {
            }
            if (closeTarget && pmcore::find(closeTarget))
                WinPostMsg(closeTarget, WM_CLOSE, nullptr, nullptr);
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
            // A signal the starter chose to ignore (nohup) stays ignored.
            struct sigaction old {};
            if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
                continue;
            sigaction(sig, &sa, nullptr);
        }
    }
    return TRUE;
}
