// Saving a few seconds after the user's last change, at the latest a bound
// after the first change not yet saved (steady typing has no quiet moment),
// and when the display connection is lost (the X11 connection breaks and Qt
// ends the process). Both timers run only while a change is pending.
#include "shell/autosave.h"
#include "kernel/wincore.h"
#include "pmtrace.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void (*saveFunction)() = nullptr;
QTimer* quietTimer = nullptr;
QTimer* latestTimer = nullptr;
bool armedAtExit = false;

void noteChange()
{
    quietTimer->start();
    if (!latestTimer->isActive())
        latestTimer->start();
}

// A message box on screen (the failed save at close asking what to do, or
// an autosave's own error) holds the save until it is answered; dialogs
// (Find, the output dialog, the file dialog) do not.
bool heldByMessageBox() { return pmcore::messageBoxesShown() > 0; }

void saveNow()
{
    if (heldByMessageBox()) {
        quietTimer->start();
        return;
    }
    quietTimer->stop();
    latestTimer->stop();
    if (saveFunction)
        saveFunction();
}

// Any input or geometry change may change what would be saved.
class ChangeWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease:
        case QEvent::InputMethod:
        case QEvent::Drop:
            noteChange();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (watched->isWidgetType())
                noteChange();
            break;
        default:
            break;
        }
        return false;
    }
};

// The save when the program ends without WinTerminate; no window can be
// shown any more. Once only, whichever path comes first.
void emergencySave(const char* why)
{
    if (!armedAtExit || !saveFunction)
        return;
    armedAtExit = false;
    pmcore::messageBoxesSuppressed() = true;
    pmtrace::traceStore("emergency save: %s", why);
    saveFunction();
}

// The fallback: an exit nobody announced. It runs after the statics made
// since WinAutosave are destroyed, so the display-loss path below is the
// one that should save.
void saveAtUnexpectedExit() { emergencySave("at exit"); }

// Qt's xcb platform says "The X11 connection broke ..." (from its event
// dispatch or Xlib's I/O error handler) on the GUI thread and then calls
// exit(). Seeing that warning, we save first, while every object is alive.
QtMessageHandler previousHandler = nullptr;

void watchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke"))
        && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        emergencySave("display lost");
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

}  // namespace

namespace pmcore {

void endAutosave()
{
    armedAtExit = false;
    delete quietTimer;
    quietTimer = nullptr;
    delete latestTimer;
    latestTimer = nullptr;
}

}  // namespace pmcore

BOOL WinAutosave(void (*save)(), ULONG quietMs, ULONG latestMs)
{
    if (!save || !QCoreApplication::instance())
        return FALSE;
    saveFunction = save;
    if (!quietTimer) {
        quietTimer = new QTimer;
        quietTimer->setSingleShot(true);
        latestTimer = new QTimer;
        latestTimer->setSingleShot(true);
        QObject::connect(quietTimer, &QTimer::timeout, saveNow);
        QObject::connect(latestTimer, &QTimer::timeout, saveNow);
        QCoreApplication::instance()->installEventFilter(new ChangeWatcher(quietTimer));
        static bool registered = false;
        if (!registered) {
            registered = std::atexit(saveAtUnexpectedExit) == 0;
            previousHandler = qInstallMessageHandler(watchForLostDisplay);
        }
    }
    quietTimer->setInterval(int(quietMs));
    latestTimer->setInterval(int(std::max(latestMs, quietMs)));
    armedAtExit = true;
    return TRUE;
}
