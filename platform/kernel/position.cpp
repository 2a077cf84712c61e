// Window positions, visibility, z-order and activation.
#include "kernel/trace.h"
#include "kernel/wincore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <algorithm>

namespace {

HWND g_activeFrame = 0;

// The window the platform last asked Qt to activate, for a moment after the
// request or until the user's next input: a window manager that hands the
// focus elsewhere meanwhile (an icon or a tracking window going away, in
// whatever order it sees them) is not making the user's choice.
QPointer<QWidget> g_pendingActivation;
QDeadlineTimer g_pendingDeadline;
constexpr int pendingActivationMs = 1500;

void reorder(WindowRecord& rec, HWND behind)
{
    WindowRecord* p = pmcore::find(rec.parent);
    if (!p)
        return;
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), rec.hwnd), c.end());
    auto at = std::find(c.begin(), c.end(), behind);
    if (behind == HWND_BOTTOM)
        c.push_back(rec.hwnd);
    else if (behind != HWND_TOP && at != c.end())
        c.insert(at + 1, rec.hwnd);
    else
        c.insert(c.begin(), rec.hwnd);
    if (QWidget* w = rec.widget.data()) {
        if (behind == HWND_BOTTOM) {
            w->lower();
        } else {
            w->raise();
            // Top-level windows cannot be put under one another directly:
            // the window to go behind is raised again over this one. It is
            // the top one where this is asked (an active dialog), so only
            // the order of the two changes.
            WindowRecord* over = behind == HWND_TOP ? nullptr : pmcore::find(behind);
            QWidget* ow = over ? over->widget.data() : nullptr;
            if (ow && w->isWindow() && ow->isWindow() && ow->isVisible())
                ow->raise();
        }
    }
}

}  // namespace

namespace pmcore {

void activateWidget(QWidget* w)
{
    qCDebug(pmtrace::activation, "ask Qt to activate %u", unsigned(hwndOfWidget(w)));
    if (WindowRecord* rec = find(hwndOfWidget(w)))
        rec->activationRequested = true;
    g_pendingActivation = w;
    g_pendingDeadline = QDeadlineTimer(pendingActivationMs);
    w->activateWindow();
}

QWidget* pendingActivation()
{
    if (g_pendingActivation && (g_pendingDeadline.hasExpired() || !g_pendingActivation->isVisible()))
        g_pendingActivation = nullptr;
    return g_pendingActivation.data();
}

void clearPendingActivation()
{
    if (g_pendingActivation)
        qCDebug(pmtrace::activation, "the user settled the activation under way");
    g_pendingActivation = nullptr;
}

HWND activeFrame()
{
    if (g_activeFrame && !find(g_activeFrame))
        g_activeFrame = 0;
    return g_activeFrame;
}

// PM tells the frame and then its client; the frame procedure passes the
// message on to the client.
void setActiveFrame(HWND frame, bool fromQt)
{
    HWND old = activeFrame();
    if (old == frame)
        return;
    // While a modal box is up, Qt may pass the activation through windows
    // the box blocks; those are not the user's choice. Acting on them would
    // let auto-hiding notes restore and minimize each other without end.
    if (fromQt && frame) {
        QWidget* modal = QApplication::activeModalWidget();
        WindowRecord* rec = find(frame);
        if (modal && rec && rec->widget && modal->window() != rec->widget->window())
            return;
    }
    qCDebug(pmtrace::activation, "active frame %u -> %u (%s)", unsigned(old), unsigned(frame),
            fromQt ? "reported by Qt" : "asked by the program");
    g_activeFrame = frame;
    if (old)
        WinSendMsg(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(old));
    if (frame && find(frame)) {
        WinSendMsg(frame, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(frame));
        if (!fromQt)
            if (WindowRecord* rec = find(frame); rec && rec->widget && rec->widget->isVisible()) {
                rec->widget->raise();
                activateWidget(rec->widget);
            }
    }
}

}  // namespace pmcore

BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp)
{
    WindowRecord* rec = hwnd == HWND_DESKTOP ? &pmcore::desktop() : pmcore::find(hwnd);
    if (!rec || !pswp)
        return FALSE;
    pmcore::settleGeometry(*rec);
    // A window manager may move a window without telling Qt (weston's moves
    // of X windows): the server's figure is the one to report.
    if (hwnd != HWND_DESKTOP && pmcore::isDesktopLike(rec->parent)) {
        pmcore::readBackNow(*rec);
        if (!(rec = pmcore::find(hwnd)))
            return FALSE;
    }
    *pswp = SWP{};
    // The rectangle chosen for the window, which is what a save keeps,
    // also where the one shown differs.
    PmRect r = pmcore::chosenRect(*rec);
    pswp->x = r.x;
    pswp->y = r.y;
    pswp->cx = r.cx;
    pswp->cy = r.cy;
    pswp->hwnd = hwnd;
    pswp->fl = rec->minimized ? SWP_MINIMIZE : rec->maximized ? SWP_MAXIMIZE : 0;
    if (rec->style & WS_VISIBLE)
        pswp->fl |= SWP_SHOW;
    else
        pswp->fl |= SWP_HIDE;
    return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || pmcore::isDesktopLike(hwnd))
        return FALSE;
    ULONG stateFlags = fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
    if (fl & (SWP_MOVE | SWP_SIZE)) {
        bool framed = pmcore::isFrame(*rec) && (rec->minimized || rec->maximized);
        if (!framed) {
            // A normal window takes the rectangle; when it changes state in
            // the same call, this is the rectangle it will restore to.
            pmcore::requestRect(*rec, x, y, cx, cy, fl & (SWP_MOVE | SWP_SIZE));
        } else if (fl & SWP_RESTORE) {
            // Restoring to a given rectangle.
            if (fl & SWP_MOVE) {
                WinSetWindowUShort(hwnd, QWS_XRESTORE, static_cast<USHORT>(x));
                WinSetWindowUShort(hwnd, QWS_YRESTORE, static_cast<USHORT>(y));
            }
            if (fl & SWP_SIZE) {
                WinSetWindowUShort(hwnd, QWS_CXRESTORE, static_cast<USHORT>(cx));
                WinSetWindowUShort(hwnd, QWS_CYRESTORE, static_cast<USHORT>(cy));
            }
        }
        // A minimized or maximized frame keeps the rectangle of its state.
    }
    rec = pmcore::find(hwnd);
    if (!rec)
        return FALSE;
    if (stateFlags && pmcore::isFrame(*rec) && pmcore::frameHooks().setState)
        pmcore::frameHooks().setState(*rec, fl, x, y, cx, cy);
    rec = pmcore::find(hwnd);
    if (!rec)
        return FALSE;
    if (fl & SWP_ZORDER)
        reorder(*rec, insertBehind);
    if (fl & SWP_SHOW)
        WinShowWindow(hwnd, TRUE);
    else if (fl & SWP_HIDE)
        WinShowWindow(hwnd, FALSE);
    if (fl & SWP_ACTIVATE) {
        if (pmcore::isFrame(*rec))
            pmcore::setActiveFrame(hwnd, false);
    } else if ((fl & SWP_DEACTIVATE) && pmcore::activeFrame() == hwnd) {
        pmcore::setActiveFrame(0, false);
    }
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL show)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || pmcore::isDesktopLike(hwnd))
        return FALSE;
    bool was = rec->style & WS_VISIBLE;
    if (show)
        rec->style |= WS_VISIBLE;
    else
        rec->style &= ~WS_VISIBLE;
    pmcore::syncVisibility(*rec);
    if (!was && show)
        if (WindowRecord* r = pmcore::find(hwnd))
            pmcore::noteShown(*r);
    if (was != bool(show))
        WinSendMsg(hwnd, WM_SHOW, MPFROMSHORT(show ? TRUE : FALSE), nullptr);
    return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd)
{
    // Visible means this window and every parent up to the desktop are.
    for (WindowRecord* rec = pmcore::find(hwnd); rec; rec = pmcore::find(rec->parent)) {
        if (rec->hwnd == HWND_DESKTOP)
            return TRUE;
        if (rec->hwnd == HWND_OBJECT || !(rec->style & WS_VISIBLE))
            return FALSE;
    }
    return FALSE;
}

BOOL WinEnableWindowUpdate(HWND hwnd, BOOL enable)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return FALSE;
    rec->updateDisabled = enable ? 0 : 1;
    if (QWidget* w = rec->widget.data())
        w->setUpdatesEnabled(enable != 0);
    return TRUE;
}

HWND WinQueryActiveWindow(HWND parent)
{
    HWND a = pmcore::activeFrame();
    if (!a)
        return NULLHANDLE;
    if (parent == HWND_DESKTOP || parent == NULLHANDLE)
        return a;
    WindowRecord* rec = pmcore::find(a);
    return rec && rec->parent == parent ? a : NULLHANDLE;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return FALSE;
    pmcore::setActiveFrame(hwnd, false);
    return TRUE;
}

LONG WinQuerySysValue(HWND, LONG index)
{
    switch (index) {
    case SV_CXSCREEN:
        return pmcore::desktop().cx;
    case SV_CYSCREEN:
        return pmcore::desktop().cy;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER:
        return 4;
    case SV_CYTITLEBAR:
        return 22;
    case SV_CXICON:
    case SV_CYICON:
        return 32;
    default:
        return 0;
    }
}
