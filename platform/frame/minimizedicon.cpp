// The desktop icon of a minimized frame.
#include "frame/minimizedicon.h"
#include "frame/frame.h"
#include "frame/icon.h"
#include "frame/sysmenubutton.h"
#include "kernel/wincore.h"
#include "x11/x11window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

MinimizedIcon::MinimizedIcon(HWND frame)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint
                           | Qt::WindowDoesNotAcceptFocus)
    , frame_(frame)
{
    // Showing an icon must not take the activation: an auto-hiding window
    // would come straight back. Nor may a window manager hand it the keys,
    // at its map or as the fallback when another window goes: the icon
    // takes no input (WM_HINTS, WM_PROTOCOLS) and is mapped with a user time
    // of 0. Only a click on it lets it hold the focus, until it loses it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    passive = true;
    setFocusPolicy(Qt::ClickFocus);
    resize(windowCx, windowCy);
    winId();
    pmx11::refuseTakeFocus(this);
    refresh();
}

void MinimizedIcon::acceptFocus(bool accept)
{
    if (QWindow* w = windowHandle())
        w->setFlag(Qt::WindowDoesNotAcceptFocus, !accept);
}

void MinimizedIcon::refresh()
{
    setWindowTitle(QString::fromUtf8(pmframe::taskBarTitle(frame_).c_str()));
    if (FrameState* st = pmframe::state(frame_); st && st->iconId)
        setWindowIcon(pmicon::icon(st->iconId));
    update();
}

void MinimizedIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    FrameState* st = pmframe::state(frame_);
    bool active = st && st->hilite;
    p.fillRect(rect(), pal.color(QPalette::Window));

    LONG icon = WinQuerySysValue(HWND_DESKTOP, SV_CXICON);
    QRect iconRect((windowCx - icon) / 2, 4, icon, icon);
    QPixmap pm = st && st->iconId ? pmicon::pixmap(st->iconId) : QPixmap();
    if (!pm.isNull())
        p.drawPixmap(iconRect, pm);
    else
        p.drawRect(iconRect.adjusted(0, 0, -1, -1));

    QRect textRect(2, iconRect.bottom() + 2, windowCx - 4, windowCy - iconRect.bottom() - 4);
    if (active)
        p.fillRect(textRect, pal.color(QPalette::Highlight));
    p.setPen(pal.color(active ? QPalette::HighlightedText : QPalette::WindowText));
    QString label = QString::fromUtf8(pmframe::iconLabel(frame_).c_str());
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter,
               fontMetrics().elidedText(label, Qt::ElideRight, textRect.width()));
}

void MinimizedIcon::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        pmcore::setActiveFrame(frame_, true);
        // An auto-hiding frame has restored itself and taken the activation;
        // asking for it for a hidden icon would let the icon take it at its
        // next show.
        if (isVisible()) {
            acceptFocus(true);
            activateWindow();
        }
        return;
    }
    if (e->button() == Qt::RightButton) {
        SysMenuButton::showMenu(frame_, e->globalPosition().toPoint(), this);
        return;
    }
    QWidget::mousePressEvent(e);
}

void MinimizedIcon::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(e);
    if (WindowRecord* rec = pmcore::find(frame_); rec && rec->minimized)
        pmframe::sysCommand(frame_, SC_RESTORE);
}

void MinimizedIcon::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow())
        acceptFocus(false);
    WindowRecord* rec = pmcore::find(frame_);
    if (!rec)
        return;
    // Only a click activates the minimized frame (mousePressEvent): Qt also
    // hands the activation to an icon when another window hides, and two
    // auto-hiding notes would then wake each other without end.
    if (!isActiveWindow() && rec->minimized && pmcore::activeFrame() == frame_)
        pmcore::setActiveFrame(0, true);   // a restored frame keeps the activation it got
}

void MinimizedIcon::hideEvent(QHideEvent* e)
{
    // A click asked for the focus, and the icon went before it came.
    acceptFocus(false);
    QWidget::hideEvent(e);
}

void MinimizedIcon::closeEvent(QCloseEvent* e)
{
    // Closing the icon (from the task bar) closes the frame, as PM's Close does.
    e->ignore();
    if (pmcore::find(frame_))
        WinPostMsg(frame_, WM_CLOSE, nullptr, nullptr);
}
