// The widget base that mirrors a plain PM window.
#include "kernel/pmwidget.h"
#include "kernel/input.h"
#include "kernel/ownwindow.h"
#include "kernel/trace.h"
#include "kernel/wincore.h"
#include "x11/x11window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>

// Input to any widget of a window is the user's: the window is no longer
// only shown, and when Qt already has it active, PM learns it now.
class PmInputWatch : public QObject {
public:
    static void install()
    {
        static PmInputWatch* watch = nullptr;
        if (!watch && qApp) {
            watch = new PmInputWatch;
            watch->setParent(qApp);
            qApp->installEventFilter(watch);
        }
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::KeyPress)
            return false;
        auto* w = qobject_cast<QWidget*>(obj);
        auto* top = w ? qobject_cast<PmWidget*>(w->window()) : nullptr;
        if (!top)
            return false;
        top->shownPassively_ = false;
        HWND hwnd = pmcore::hwndOfWidget(top);
        if (WindowRecord* rec = pmcore::find(hwnd))
            pmcore::userTookOver(*rec);
        // A press on another window than the one asked for is the user's
        // choice, even where Qt has not seen its activation yet: managers
        // that focus on click tell the program in their own time.
        if (QWidget* pending = pmcore::pendingActivation(); pending && pending != top)
            pmcore::clearPendingActivation();
        // Input to a window Qt has active settles any activation still
        // under way: the user has chosen this one.
        if (top->isActiveWindow() && pmcore::activeFrame() != hwnd) {
            pmcore::clearPendingActivation();
            pmcore::setActiveFrame(hwnd, true);
        }
        return false;
    }
};

PmWidget::PmWidget(QWidget* parent)
    : QWidget(parent)
{
    PmInputWatch::install();
    if (!parent)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    pminput::install(this);
}

void PmWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (isWindow())
        if (WindowRecord* rec = pmcore::find(pmcore::hwndOfWidget(this)))
            pmcore::noteUserGeometry(*rec, geometry());
}

void PmWidget::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (isWindow())
        if (WindowRecord* rec = pmcore::find(pmcore::hwndOfWidget(this)))
            pmcore::noteUserGeometry(*rec, geometry());
}

void PmWidget::closeEvent(QCloseEvent* e)
{
    // The desktop's close request reaches the window as WM_CLOSE; the
    // window procedure decides whether the window really goes.
    e->ignore();
    if (HWND hwnd = pmcore::hwndOfWidget(this))
        WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
}

void PmWidget::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (isWindow() && !e->spontaneous())
        shownPassively_ = true;
}

void PmWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !isWindow())
        return;
    // Qt's activation reports come late and follow its own choices: a hidden
    // window cannot be the active one, and a window that takes the activation
    // only by being shown (a minimized frame's icon) is not the user's pick.
    // Under a window manager nothing activates a window for being shown
    // (it is shown without activation), so what it activates is the user's
    // choice (Alt+Tab, a task bar, a pager).
    HWND hwnd = pmcore::hwndOfWidget(this);
    QWidget* pending = pmcore::pendingActivation();
    if (pending && QApplication::activeModalWidget()) {
        pmcore::clearPendingActivation();   // a modal box takes the activation and keeps it
        pending = nullptr;
    }
    if (isActiveWindow()) {
        WindowRecord* rec = pmcore::find(hwnd);
        bool requested = rec && rec->activationRequested;
        if (rec)
            rec->activationRequested = false;
        if (pending && pending != this) {
            // The window manager handed the focus on while the platform
            // activates another window: ask for that one again.
            qCDebug(pmtrace::activation, "%u activated while %u is asked for: asking again", unsigned(hwnd),
                    unsigned(pmcore::hwndOfWidget(pending)));
            pending->activateWindow();
            return;
        }
        if (isVisible() && (requested || !shownPassively_ || pmx11::windowManagerActivates()))
            pmcore::setActiveFrame(hwnd, true);
        return;
    }
    QWidget* now = QApplication::activeWindow();
    if (OwnWindow* own = OwnWindow::of(now); own && own->passive)
        return;
    if (pending && pending != now) {
        // The hand-over above, seen from the window losing it; or the
        // window manager left no window active (a click that went through
        // to the desktop where an icon was): ask for the window again.
        if (!now && pending == this)
            QTimer::singleShot(0, this, [this] {
                if (pmcore::pendingActivation() == this && !QApplication::activeWindow())
                    activateWindow();
            });
        return;
    }
    if (pmcore::activeFrame() == hwnd)
        pmcore::setActiveFrame(0, true);
}
