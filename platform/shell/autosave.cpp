// Saving a few seconds after the user's last change, at the latest a bound
// after the first change not yet saved (steady typing has no quiet moment),
// and when the display connection is lost (the X11 connection breaks and Qt
// ends the process). Both timers run only while a change is pending.
#include "shell/autosave.h"
#include "kernel/wincore.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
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

// Runs when the process ends without WinTerminate: Qt's own exit after the
// display connection broke. No window can be shown any more.
void saveAtUnexpectedExit()
{
    if (!armedAtExit || !saveFunction)
        return;
    armedAtExit = false;
    pmcore::messageBoxesSuppressed() = true;
    saveFunction();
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
        if (!registered)
            registered = std::atexit(saveAtUnexpectedExit) == 0;
    }
    quietTimer->setInterval(int(quietMs));
    latestTimer->setInterval(int(std::max(latestMs, quietMs)));
    armedAtExit = true;
    return TRUE;
}
