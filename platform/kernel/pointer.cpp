// The pointer: the system pointers, shown over every window through Qt's
// override cursor.
#include "kernel/wincore.h"

#include <QApplication>
#include <QCursor>

namespace {

// A system pointer's handle is a fixed base plus its SPTR number, with no cursor object behind it.
// WinSetPointer remembers the handle and translates it into Qt's application-wide override cursor.
constexpr HPOINTER systemBase = 0x7000;

HPOINTER g_pointer = systemBase + SPTR_ARROW;

Qt::CursorShape shapeOf(HPOINTER p)
{
    // Takes the base off again: systemBase + SPTR_WAIT gives SPTR_WAIT and so the wait cursor,
    // while an unknown handle falls back to the arrow.
    switch (static_cast<LONG>(p - systemBase)) {
    case SPTR_TEXT:
        return Qt::IBeamCursor;
    case SPTR_WAIT:
        return Qt::WaitCursor;
    case SPTR_SIZE:
        return Qt::SizeFDiagCursor;
    case SPTR_MOVE:
        return Qt::SizeAllCursor;
    case SPTR_ILLEGAL:
        return Qt::ForbiddenCursor;
    default:
        return Qt::ArrowCursor;
    }
}

}  // namespace

HPOINTER WinQuerySysPointer(HWND, LONG id, BOOL)
{
    switch (id) {
    case SPTR_ARROW:
    case SPTR_TEXT:
    case SPTR_WAIT:
    case SPTR_SIZE:
    case SPTR_MOVE:
    case SPTR_ILLEGAL:
        return systemBase + static_cast<HPOINTER>(id);
    default:
        return NULLHANDLE;
    }
}

BOOL WinSetPointer(HWND, HPOINTER pointer)
{
    g_pointer = pointer;
    if (!qApp)
        return TRUE;
    // The arrow lets every window show its own pointer again.
    if (pointer == systemBase + SPTR_ARROW) {
        // Qt stacks override cursors, so a single restore could leave an older one showing.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return TRUE;
    }
    // A zero handle hides the pointer.
    QCursor cursor = pointer ? QCursor(shapeOf(pointer)) : QCursor(Qt::BlankCursor);
    // Changing the top entry keeps the stack from growing with each call.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(cursor);
    else
        QApplication::setOverrideCursor(cursor);
    return TRUE;
}

HPOINTER WinQueryPointer(HWND) { return g_pointer; }
