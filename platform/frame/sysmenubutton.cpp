// The system menu control (FID_SYSMENU) of a frame.
#include "frame/sysmenubutton.h"
#include "frame/bevel.h"
#include "frame/frame.h"
#include "frame/icon.h"
#include "kernel/wincore.h"
#include "shell/colourpalette.h"
#include "shell/fontpalette.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Draws the frame's icon as a button and runs the frame's system menu. A left press activates the
// frame, then showMenu builds a fresh menu, waits for the choice and discards it; the chosen
// command goes to pmframe::sysCommand. The control finds its frame through the owner in its own
// record at each use. The window procedure adds nothing to the default one, and showMenu needs
// only a frame handle, so a minimized icon can use it too.
MRESULT sysMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

}  // namespace

SysMenuButton::SysMenuButton(HWND hwnd, QWidget* parent)
    : QWidget(parent)
    , hwnd_(hwnd)
{
}

PCSZ SysMenuButton::className() { return "#frame.sysmenu"; }

void SysMenuButton::registerClass()
{
    pmcore::registerSystemClass(className(), sysMenuProc, 0,
                                [](WindowRecord& rec, QWidget* parent) { return new SysMenuButton(rec.hwnd, parent); }, true);
}

// The enabled states are fixed when the menu is built, so a menu must not be kept for a later
// showing. The menu is a child of parent, and the caller may delete it sooner.
QMenu* SysMenuButton::buildMenu(HWND frame, QWidget* parent)
{
    WindowRecord* rec = pmcore::find(frame);
    FrameState* st = pmframe::state(frame);
    ULONG flags = st ? st->flags : 0;
    bool minimized = rec && rec->minimized;
    bool maximized = rec && rec->maximized;
    bool normal = !minimized && !maximized;

    auto* menu = new QMenu(parent);
    struct Item {
        const char* text;
        USHORT command;
        bool enabled;
    };
    // A maximized frame with both button flags gets Restore and Minimize, but not Move, Size or
    // Maximize; a minimized one gets Restore and Maximize.
    const Item items[] = {
        {"&Restore", SC_RESTORE, !normal},
        {"&Move", SC_MOVE, normal},
        {"&Size", SC_SIZE, normal && (flags & FCF_SIZEBORDER) != 0},
        {"Mi&nimize", SC_MINIMIZE, !minimized && (flags & FCF_MINBUTTON) != 0},
        {"Ma&ximize", SC_MAXIMIZE, !maximized && (flags & FCF_MAXBUTTON) != 0},
        {nullptr, 0, false},
        {"&Close\tAlt+F4", SC_CLOSE, true},
    };
    for (const Item& item : items) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(item.text));
        a->setData(item.command);
        a->setEnabled(item.enabled);
        // Copied because the slot runs after the items array is gone.
        USHORT command = item.command;
        QObject::connect(a, &QAction::triggered, menu, [frame, command] { pmframe::sysCommand(frame, command); });
        if (command == SC_CLOSE)
            menu->setDefaultAction(a);
    }
    // The desktop's palettes, reachable from every window.
    menu->addSeparator();
    QObject::connect(menu->addAction("Colour palette..."), &QAction::triggered, [] { ColourPalette::open(); });
    QObject::connect(menu->addAction("Font palette..."), &QAction::triggered, [] { FontPalette::open(); });
    return menu;
}

void SysMenuButton::showMenu(HWND frame, const QPoint& globalPos, QWidget* parent)
{
    QMenu* menu = buildMenu(frame, parent);
    // Blocks in its own event loop; the chosen item's command has run by the time it returns.
    menu->exec(globalPos);
    menu->deleteLater();
}

void SysMenuButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    WindowRecord* rec = pmcore::find(hwnd_);
    FrameState* st = rec ? pmframe::state(rec->owner) : nullptr;
    QPixmap icon = st && st->iconId ? pmicon::pixmap(st->iconId) : QPixmap();
    QRect inner = rect().adjusted(2, 2, -2, -2);
    if (!icon.isNull()) {
        // The icon keeps its proportions: in a 20 by 20 control the inner area is 16 by 16, and a
        // 40 by 20 icon becomes 16 by 8, centred.
        QPixmap scaled = icon.scaled(inner.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QRect r(QPoint(0, 0), scaled.size());
        r.moveCenter(inner.center());
        p.drawPixmap(r, scaled);
    } else {
        // No icon: PM's plain bar.
        QRect bar(inner.left() + inner.width() / 4, inner.center().y() - 1, inner.width() / 2, 3);
        // In a 20 by 20 control the bar is 8 wide and 3 high.
        p.fillRect(bar, palette().color(QPalette::ButtonText));
    }
    const QColor dark = palette().color(QPalette::Dark);
    pmframe::drawBevel(p, rect(), dark, dark);
}

void SysMenuButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    WindowRecord* rec = pmcore::find(hwnd_);
    if (!rec || !rec->owner)
        return;
    // The handle is copied out first, so that nothing after the activation relies on the record
    // pointer.
    HWND frame = rec->owner;
    pmcore::setActiveFrame(frame, false);
    // bottomLeft lies on the control's last row, so one pixel more opens the menu directly below
    // it.
    showMenu(frame, mapToGlobal(rect().bottomLeft() + QPoint(0, 1)), this);
}
