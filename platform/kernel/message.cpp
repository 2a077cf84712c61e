// Anchor block, message queue, sending and posting.
#include "kernel/wincore.h"
#include "kernel/presparamdrop.h"
#include "kernel/trace.h"
#include "x11/displaycheck.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

// Posted messages wait in one queue for the whole process, and WinGetMsg turns to Qt's events when
// it is empty. WinDispatchMsg hands a message to WinSendMsg, which calls the window's procedure
// directly and returns its result. Handles are looked up both at posting and at sending, so a
// message whose window has gone in between is dropped.
std::deque<QMSG>& queue()
{
    static std::deque<QMSG> q;
    return q;
}

QApplication* ownApplication = nullptr;

void wake()
{
    if (auto* d = QAbstractEventDispatcher::instance())
        d->wakeUp();
}

// The loops here call processEvents rather than exec, which can leave objects given to deleteLater
// waiting, so their deletion is forced.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

namespace pmcore {

void processPending()
{
    // The limit ends the call even when handlers keep posting; each round dispatches at most one
    // message and leaves WM_QUIT queued.
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        flushDeletes();
        auto& q = queue();
        auto it = std::find_if(q.begin(), q.end(), [](const QMSG& m) { return m.msg != WM_QUIT; });
        if (it == q.end())
            return;
        QMSG m = *it;
        // Taken out before the dispatch, since the handler may post or re-enter this loop and so
        // invalidate the iterator.
        q.erase(it);
        WinDispatchMsg(0, &m);
    }
}

int& messageBoxesShown()
{
    static int shown = 0;
    return shown;
}

bool& messageBoxesSuppressed()
{
    static bool suppressed = false;
    return suppressed;
}

bool quitPosted()
{
    auto& q = queue();
    return std::any_of(q.begin(), q.end(), [](const QMSG& m) { return m.msg == WM_QUIT; });
}

}  // namespace pmcore

namespace pmcore {

HAB initialize()
{
    if (!QApplication::instance()) {
        pmx11::requireDisplay();
        // QApplication keeps references to argc and argv, so both must outlive it.
        static int argc = 1;
        static char name[] = "velko";
        static char* argv[] = {name, nullptr};
        ownApplication = new QApplication(argc, argv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    // A write beyond a file-size limit fails with an error the program
    // reports, instead of ending it.
    std::signal(SIGXFSZ, SIG_IGN);
    pmcore::ensureSystemClasses();
    if (auto& connect = pmcore::serviceHooks().connectSession)
        connect();
    pmdrop::install();
    return 1;
}

}  // namespace pmcore

namespace {

void endAutosave()
{
    if (auto& end = pmcore::serviceHooks().endAutosave)
        end();
}

}  // namespace

BOOL WinTerminate(HAB)
{
    endAutosave();
    flushDeletes();
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB, LONG) { return 1; }

BOOL WinDestroyMsgQueue(HMQ)
{
    queue().clear();
    // The program's own windows end with its process (WinTerminate); in a
    // host that goes on, the frames end with the queue (and their detached
    // controls with them).
    if (ownApplication)
        return TRUE;
    WindowRecord& d = pmcore::desktop();
    // A copy keeps the loop valid if destroying a window changes the desktop's list.
    std::vector<HWND> tops = d.children;
    for (HWND h : tops)
        WinDestroyWindow(h);
    flushDeletes();
    // Drops whatever was posted while the windows were being destroyed.
    queue().clear();
    return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // A zero handle is accepted and queued, though WinDispatchMsg ignores it; a nonzero unknown
    // one is refused.
    if (hwnd && !pmcore::find(hwnd))
        return FALSE;
    qCDebug(pmtrace::messages, "post %#x to %u (%p, %p)", unsigned(msg), unsigned(hwnd), mp1, mp2);
    queue().push_back(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}});
    // Ends the wait in WinGetMsg, which could otherwise sleep until Qt's next event.
    wake();
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || !rec->proc)
        return nullptr;
    qCDebug(pmtrace::messages, "send %#x to %u (%s) (%p, %p)", unsigned(msg), unsigned(hwnd),
            rec->cls ? rec->cls->name.c_str() : "", mp1, mp2);
    return rec->proc(hwnd, msg, mp1, mp2);
}

// Queued messages go first: Qt's events run here only once the queue is empty. The window and
// range arguments filter nothing.
BOOL WinGetMsg(HAB, QMSG* pqmsg, HWND, ULONG, ULONG)
{
    for (;;) {
        if (!queue().empty()) {
            *pqmsg = queue().front();
            queue().pop_front();
            if (pqmsg->msg != WM_QUIT)
                return TRUE;
            // The program is ending: the notes were saved as it closed.
            endAutosave();
            return FALSE;
        }
        flushDeletes();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
}

MRESULT WinDispatchMsg(HAB, QMSG* pqmsg)
{
    if (!pqmsg || !pqmsg->hwnd)
        return nullptr;
    return WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM)
{
    switch (msg) {
    case WM_CLOSE:
        // This ends the message loop, so a window that should survive a close request must handle
        // WM_CLOSE itself.
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    default:
        return nullptr;
    }
}
