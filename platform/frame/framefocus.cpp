// The remembered focus window of each frame, and the focus it gets back.
#include "frame/framefocus.h"
#include "frame/frame.h"
#include "kernel/pmwidget.h"

#include <QApplication>
#include <QTimer>

namespace {

FrameState* frameStateOf(QWidget* w, HWND* frame = nullptr)
{
    if (!w)
        return nullptr;
    HWND hwnd = pmcore::hwndOfWidget(w->window());
    if (frame)
        *frame = hwnd;
    return pmframe::state(hwnd);
}

// Depth first, in the order the windows were made: a plain window (a client)
// hands on to a control inside it before it takes the focus itself.
QWidget* firstFocusable(QWidget* w)
{
    if (!w || !w->isEnabled() || w->isHidden())
        return nullptr;
    bool container = qobject_cast<PmWidget*>(w) != nullptr;
    if (container)
        for (QObject* o : w->children())
            if (QWidget* inner = firstFocusable(qobject_cast<QWidget*>(o)); inner && !inner->isWindow())
                return inner;
    return (w->focusPolicy() & Qt::TabFocus) ? w : nullptr;
}

bool canTakeFocus(QWidget* w, QWidget* top)
{
    return w && w->window() == top && w->isEnabled() && w->isVisibleTo(top) && w->focusPolicy() != Qt::NoFocus;
}

// When the focus window of the active frame goes (a rebuilt control), the
// focus would stay nowhere: the frame gives it to its next focus window
// once the replacement exists.
void checkFocusLeft()
{
    HWND frame = pmcore::activeFrame();
    WindowRecord* rec = pmcore::find(frame);
    QWidget* top = rec ? rec->widget.data() : nullptr;
    if (!top || !top->isActiveWindow())
        return;
    QWidget* now = QApplication::focusWidget();
    if (!now || now == top)
        pmframe::restoreFocus(frame);
}

}  // namespace

namespace pmframe {

void watchFocus()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (now && now != now->window())
            if (FrameState* st = frameStateOf(now))
                st->focus = now;
        if (!now || now == now->window())
            QTimer::singleShot(0, qApp, checkFocusLeft);
    });
}

void restoreFocus(HWND frame)
{
    FrameState* st = state(frame);
    WindowRecord* rec = pmcore::find(frame);
    QWidget* top = rec ? rec->widget.data() : nullptr;
    if (!st || !top || !top->isWindow())
        return;
    QWidget* target = st->focus.data();
    if (!canTakeFocus(target, top))
        target = firstFocusable(pmcore::widgetOf(st->client));
    if (canTakeFocus(target, top) && QApplication::focusWidget() != target)
        target->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace pmframe
