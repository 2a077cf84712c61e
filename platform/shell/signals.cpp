// Termination signals become close requests, delivered through the
// message queue on the program's own thread.
#include "kernel/wincore.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
HWND closeTarget = 0;
bool pending = false;   // a signal came before there was a window to close
bool closing = false;   // the close of a signal is being handled

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the notifier does the rest. The
    // interrupted code may be about to read errno.
    const int savedErrno = errno;
    [[maybe_unused]] ssize_t n = write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

void closeForSignal()
{
    // Signals that come while the close runs (its question on screen) are
    // the same request.
    if (closing)
        return;
    if (!closeTarget || !pmcore::find(closeTarget)) {
        // Still starting: the message on screen goes, and the others too,
        // so that the program reaches the point where it can close.
        pending = true;
        pmcore::messageBoxesSuppressed() = true;
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->reject();
        return;
    }
    closing = true;
    WinSendMsg(closeTarget, WM_CLOSE, nullptr, nullptr);
    closing = false;
}

bool install()
{
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buffer[64];
        while (read(pipeFds[0], buffer, sizeof(buffer)) > 0) {
        }
        closeForSignal();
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
    return true;
}

}  // namespace

BOOL WinCloseOnSignals(HWND hwnd)
{
    closeTarget = hwnd;
    if (pipeFds[0] < 0 && !install())
        return FALSE;
    if (pending && hwnd) {
        pending = false;
        pmcore::messageBoxesSuppressed() = false;
        QTimer::singleShot(0, QCoreApplication::instance(), closeForSignal);
    }
    return TRUE;
}
