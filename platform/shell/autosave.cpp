// Saving a few seconds after the user's last change, and when the display
// connection is lost (the X11 connection breaks and Qt ends the process).
#include "kernel/wincore.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdlib>

namespace {

void (*saveFunction)() = nullptr;
QTimer* quietTimer = nullptr;
bool armedAtExit = false;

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
            quietTimer->start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (watched->isWidgetType())
                quietTimer->start();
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
}

}  // namespace pmcore

BOOL WinAutosave(void (*save)(), ULONG quietMs)
{
    if (!save || !QCoreApplication::instance())
        return FALSE;
    saveFunction = save;
    if (!quietTimer) {
        quietTimer = new QTimer;
        quietTimer->setSingleShot(true);
        QObject::connect(quietTimer, &QTimer::timeout, [] {
            // Not under a question on screen (the failed save at close):
            // once it is answered.
            if (QApplication::activeModalWidget())
                quietTimer->start();
            else if (saveFunction)
                saveFunction();
        });
        QCoreApplication::instance()->installEventFilter(new ChangeWatcher(quietTimer));
        static bool registered = false;
        if (!registered)
            registered = std::atexit(saveAtUnexpectedExit) == 0;
    }
    quietTimer->setInterval(int(quietMs));
    armedAtExit = true;
    return TRUE;
}
