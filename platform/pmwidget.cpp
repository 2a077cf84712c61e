/*
 * Passes what Qt reports about a widget on to the window kernel, which keeps its own records by
 * HWND. Moves and resizes of top-level widgets update the window's record, a close request turns
 * into a posted WM_CLOSE, and activation changes set or clear the active frame.
 */
#include "pmwidget.h"
#include "input.h"
#include "wincore.h"

#include <QCloseEvent>

PmWidget::PmWidget(QWidget* parent)
    : QWidget(parent)
{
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

void PmWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isWindow()) {
        HWND hwnd = pmcore::hwndOfWidget(this);
        // Clears the active frame only while it is still this window, so a deactivation arriving
        // after another frame took over does not wipe that one.
        if (isActiveWindow())
            pmcore::setActiveFrame(hwnd, true);
        else if (pmcore::activeFrame() == hwnd)
            pmcore::setActiveFrame(0, true);
    }
}
