// Dialogs, message boxes and file dialogs as the window manager sees them,
// and the activation they hand back when they end.
#include "dialogs/dialogowner.h"
#include "kernel/wincore.h"

#include <QApplication>
#include <QWindow>

namespace {


bool isTopLevelFrame(const WindowRecord& rec) { return pmcore::isFrame(rec) && rec.parent == HWND_DESKTOP; }

// A frame that can take the activation back: on the desktop and shown
// (minimized counts: activating it is what restores an auto-hiding note).
bool canTakeActivation(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    return rec && isTopLevelFrame(*rec) && (rec->style & WS_VISIBLE);
}

// The top-level frame a window belongs to, or 0.
HWND frameOf(HWND hwnd)
{
    for (WindowRecord* rec = pmcore::find(hwnd); rec && !pmcore::isDesktopLike(rec->hwnd);
         rec = pmcore::find(rec->parent))
        if (isTopLevelFrame(*rec))
            return rec->hwnd;
    return 0;
}

void activate(HWND frame)
{
    if (pmcore::activeFrame() != frame) {
        WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_ACTIVATE);
        return;
    }
    // The core already counts it active (a manager's fallback that happened
    // to pick it): Qt is asked all the same, so that the keys surely follow.
    WindowRecord* rec = pmcore::find(frame);
    if (QWidget* w = rec ? rec->widget.data() : nullptr; w && w->isVisible() && !w->isActiveWindow()) {
        w->raise();
        pmcore::activateWidget(w);
    }
}

}  // namespace

namespace pmdialog {

HWND mainWindow()
{
    HWND oldest = 0;
    for (HWND h : pmcore::desktop().children) {
        WindowRecord* rec = pmcore::find(h);
        if (!rec || !pmcore::isFrame(*rec) || isDialogWindow(rec->widget.data()))
            continue;
        // Handles only grow: the smallest is the frame made first.
        if (!oldest || h < oldest)
            oldest = h;
    }
    return oldest;
}

QWidget* transientParentFor(HWND owner)
{
    HWND frame = pmcore::isDesktopLike(owner) ? 0 : frameOf(owner);
    if (!frame)
        frame = mainWindow();
    WindowRecord* rec = pmcore::find(frame);
    QWidget* w = rec ? rec->widget.data() : nullptr;
    return w ? w->window() : nullptr;
}

void makeTransient(QWidget* window, HWND owner)
{
    if (!window || !window->isWindow())
        return;
    if (WindowRecord* rec = pmcore::find(pmcore::hwndOfWidget(window)))
        rec->dialogWindow = true;
    if (window->windowType() != Qt::Dialog)
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    QWidget* parent = transientParentFor(owner);
    if (!parent || parent == window)
        return;
    // Qt keeps a transient parent it is given for a window without a parent
    // widget and writes it as WM_TRANSIENT_FOR when the window is mapped.
    window->winId();
    parent->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(parent->windowHandle());
}

bool isDialogWindow(const QWidget* window)
{
    WindowRecord* rec = window ? pmcore::find(pmcore::hwndOfWidget(window)) : nullptr;
    return rec && rec->dialogWindow;
}

void giveActivationBack(HWND before, HWND atEnd, HWND owner, HWND self)
{
    if (atEnd && atEnd != self && atEnd != before && canTakeActivation(atEnd))
        return;   // the user went to another window meanwhile
    HWND target = before != self && canTakeActivation(before) ? before : 0;
    if (!target && !pmcore::isDesktopLike(owner))
        if (HWND f = frameOf(owner); f != self && canTakeActivation(f))
            target = f;
    if (!target)
        if (HWND m = mainWindow(); m != self && canTakeActivation(m))
            target = m;
    if (target)
        activate(target);
}

}  // namespace pmdialog
