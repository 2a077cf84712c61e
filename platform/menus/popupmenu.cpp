// Pop-up menus: WinPopupMenu and the QMenu that shows a menu window.
//
// A conditional cascade opens its submenu only from its cascade arrow and
// chooses its default item when the item itself is selected. Qt opens an
// attached submenu on hover and never triggers its item, so such a submenu
// is not attached to its action: this menu draws the arrow and opens it.
#include "menus/popupmenu.h"
#include "automation/automationstate.h"
#include "menus/menudata.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <algorithm>

namespace {

// The QPointer clears itself when Qt destroys the menu, so current() gives null instead of a
// dangling pointer after the deferred deletion set up in WinPopupMenu.
QPointer<PopupMenu> g_current;

}  // namespace

PopupMenu::PopupMenu(HWND menu, HWND owner, QWidget* parent, PopupMenu* cascadeParent)
    : QMenu(parent)
    , owner_(owner)
    , cascadeParent_(cascadeParent)
{
    // A handle that is not a menu window leaves the pop-up empty.
    if (MenuData* data = pmmenu::dataOf(menu)) {
        // The items are copied first: building reads other menu windows.
        std::vector<MenuItemData> items = data->items;
        for (const MenuItemData& item : items)
            addItem(item);
    }
}

// Swaps the mnemonic marks in one pass: "~Save & exit" becomes "&Save && exit". A tab passes
// through unchanged, and QMenu shows what follows it as the shortcut text.
QString PopupMenu::qtText(const std::string& pmText)
{
    QString in = QString::fromUtf8(pmText.c_str());
    QString out;
    out.reserve(in.size() + 2);
    for (QChar c : in) {
        if (c == u'~')
            out += u'&';
        else if (c == u'&')
            out += QStringLiteral("&&");
        else
            out += c;
    }
    return out;
}

void PopupMenu::addItem(const MenuItemData& item)
{
    if (item.afStyle & MIS_SEPARATOR) {
        // A separator gets no data and no connection, which is why lookups by id skip separators.
        addSeparator();
        return;
    }
    QString text = qtText(item.text);
    QAction* action = nullptr;
    // An item whose submenu handle is not a menu window falls through to the last branch and
    // becomes a plain command.
    if (item.hwndSubMenu && pmmenu::dataOf(item.hwndSubMenu)) {
        if (pmmenu::isConditionalCascade(item.hwndSubMenu)) {
            action = addAction(text);
            // Passing this as the Qt parent gives the detached submenu its owner, and lets root()
            // and hideSubmenus() reach it although no action refers to it.
            cascades_[action] = new PopupMenu(item.hwndSubMenu, owner_, this, this);
            USHORT def = pmmenu::defaultItem(item.hwndSubMenu);
            connect(action, &QAction::triggered, this, [this, def] { choose(def); });
        } else {
            auto* sub = new PopupMenu(item.hwndSubMenu, owner_, this);
            sub->setTitle(text);
            action = addMenu(sub);
        }
    } else {
        action = addAction(text);
        USHORT id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { choose(id); });
    }
    action->setData(static_cast<uint>(item.id));
    if (item.afAttribute & MIA_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    action->setEnabled(!(item.afAttribute & MIA_DISABLED));
}

// Looks through all of this level before going down, so an id used twice resolves to the item here
// even when an earlier submenu also holds it. Detached cascades are searched like attached
// submenus.
QAction* PopupMenu::actionForId(USHORT id) const
{
    const QList<QAction*> all = actions();
    for (QAction* a : all)
        if (!a->isSeparator() && a->data().isValid() && a->data().toUInt() == id)
            return a;
    for (QAction* a : all) {
        auto* sub = qobject_cast<PopupMenu*>(a->menu());
        if (!sub)
            sub = cascadeOf(a);
        if (sub)
            if (QAction* found = sub->actionForId(id))
                return found;
    }
    return nullptr;
}

PopupMenu* PopupMenu::cascadeOf(const QAction* action) const
{
    auto it = cascades_.find(action);
    return it == cascades_.end() ? nullptr : it->second;
}

// Climbs the chain of Qt parents while they are pop-up menus. The outermost menu's parent is a
// plain widget or null, which ends the loop.
PopupMenu* PopupMenu::root()
{
    PopupMenu* m = this;
    while (auto* p = qobject_cast<PopupMenu*>(m->parentWidget()))
        m = p;
    return m;
}

void PopupMenu::hideSubmenus()
{
    // findChildren is recursive, so submenus at every depth are hidden, detached cascades
    // included.
    for (QMenu* m : findChildren<QMenu*>())
        m->hide();
}

void PopupMenu::closeAll()
{
    hideSubmenus();
    hide();
}

void PopupMenu::choose(USHORT id)
{
    // The owner is read before the menus close, because hiding the root schedules the whole menu
    // tree for deletion. The command is posted, not sent, so it is handled after this call
    // returns. MID_NONE closes the menus without any command.
    HWND owner = owner_;
    root()->closeAll();
    if (id != MID_NONE)
        WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

void PopupMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    if (cascadeOf(action))
        option->menuItemType = QStyleOptionMenuItem::SubMenu;    // the style draws the cascade arrow
}

bool PopupMenu::onCascadeArrow(const QAction* action, QPoint pos) const
{
    QRect r = actionGeometry(const_cast<QAction*>(action));
    // The arrow zone is as wide as the row is high, but at least 16 pixels. For a row with right()
    // 199 and height 22, it starts at x = 177.
    return r.contains(pos) && pos.x() >= r.right() - std::max(r.height(), 16);
}

void PopupMenu::openCascade(QAction* action)
{
    PopupMenu* sub = cascadeOf(action);
    // Nothing happens for a disabled item or a cascade already open; the callers still consume the
    // press or key.
    if (!sub || !action->isEnabled() || sub->isVisible())
        return;
    setActiveAction(action);
    QRect r = actionGeometry(action);
    sub->popup(mapToGlobal(QPoint(r.right() + 1, r.top())));
    QList<QAction*> items = sub->actions();
    // Highlights the first item that can be chosen, so the keyboard can carry on in the submenu.
    // With none enabled, nothing is highlighted.
    auto first = std::find_if(items.begin(), items.end(), [](QAction* a) { return !a->isSeparator() && a->isEnabled(); });
    if (first != items.end())
        sub->setActiveAction(*first);
}

void PopupMenu::mousePressEvent(QMouseEvent* e)
{
    QPoint pos = e->position().toPoint();
    // An open pop-up grabs the mouse, so presses outside its own rectangle arrive here too.
    if (cascadeParent_ && !rect().contains(pos)) {
        // A press in the menu that opened this cascade goes back to it;
        // anywhere else it ends the whole pop-up.
        bool inParent = cascadeParent_->geometry().contains(e->globalPosition().toPoint());
        if (inParent)
            hide();
        else
            root()->closeAll();
        e->accept();
        return;
    }
    QAction* action = actionAt(pos);
    if (action && cascadeOf(action) && onCascadeArrow(action, pos)) {
        openCascade(action);
        e->accept();
        return;
    }
    QMenu::mousePressEvent(e);
}

void PopupMenu::mouseReleaseEvent(QMouseEvent* e)
{
    QPoint pos = e->position().toPoint();
    QAction* action = actionAt(pos);
    // Must use the same test as the press handler. Passed on to QMenu, this release would trigger
    // the action, which chooses the cascade's default item.
    if (action && cascadeOf(action) && onCascadeArrow(action, pos)) {
        e->accept();    // the arrow opened the submenu; the item is not chosen
        return;
    }
    QMenu::mouseReleaseEvent(e);
}

void PopupMenu::keyPressEvent(QKeyEvent* e)
{
    QAction* action = activeAction();
    if (e->key() == Qt::Key_Right && action && cascadeOf(action)) {
        openCascade(action);
        return;
    }
    if (e->key() == Qt::Key_Left && cascadeParent_) {
        hide();         // back to the item that opened this cascade
        return;
    }
    QMenu::keyPressEvent(e);
}

PopupMenu* PopupMenu::current() { return g_current.data(); }

void PopupMenu::setCurrent(PopupMenu* menu)
{
    g_current = menu;
    pmauto::state().popupMenu = menu;
}

namespace {

// The point (x, y) of a window, origin lower left, on the screen.
QPoint screenPoint(HWND parent, LONG x, LONG y, QWidget** parentWidget)
{
    // A desktop-like parent or an unknown handle has no record; x and y are then taken as screen
    // coordinates and the pop-up gets no parent widget.
    WindowRecord* rec = pmcore::isDesktopLike(parent) ? nullptr : pmcore::find(parent);
    QWidget* w = rec ? rec->widget.data() : nullptr;
    *parentWidget = w;
    if (!w)
        return pmcore::qtScreenPoint(x, y);
    return pmcore::screenPoint(*rec, x, y);
}

// Adds checked ids in item order, going into each submenu right after its own item.
void collectChecked(HWND menu, std::vector<USHORT>& out)
{
    MenuData* data = pmmenu::dataOf(menu);
    if (!data)
        return;
    for (const MenuItemData& item : data->items) {
        if (item.afAttribute & MIA_CHECKED)
            out.push_back(item.id);
        if (item.hwndSubMenu)
            collectChecked(item.hwndSubMenu, out);
    }
}

// Requires a valid menu window: the data is used without a test, which WinPopupMenu makes first.
// Separators become empty strings, so indexes match the menu's positions. Only top-level items are
// listed, while checked ids come from every level.
pmauto::PopupMenuSeen describe(HWND owner, HWND menu, LONG x, LONG y, ULONG fs)
{
    pmauto::PopupMenuSeen seen{owner, menu, x, y, fs, {}, {}};
    for (const MenuItemData& item : pmmenu::dataOf(menu)->items)
        seen.items.push_back(item.afStyle & MIS_SEPARATOR ? std::string() : item.text);
    collectChecked(menu, seen.checked);
    return seen;
}

QPoint constrained(QPoint topLeft, QSize size, QPoint anchor, ULONG fs)
{
    // The anchor picks the screen, since aligning on an item may have moved the corner onto
    // another one.
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return topLeft;
    QRect avail = screen->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1919 and a
    // menu 300 wide, x = 1800 becomes 1620. The inner max keeps clamp's bounds in order when the
    // menu is wider than the screen; the left edge then wins.
    if (fs & PU_HCONSTRAIN)
        topLeft.setX(std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - size.width())));
    if (fs & PU_VCONSTRAIN)
        topLeft.setY(std::clamp(topLeft.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - size.height())));
    return topLeft;
}

// The automation seam answers once the menu is on the screen, through the
// same actions a user's choice triggers.
void answerLater(PopupMenu* popup, const pmauto::PopupMenuSeen& seen)
{
    pmauto::PopupMenuAnswer answer = pmauto::state().popupMenuAnswer;
    if (!answer)
        return;
    QPointer<PopupMenu> guard = popup;
    // Runs from the event loop, after WinPopupMenu has returned. With popup as the context, the
    // timer is dropped if the menu is destroyed first.
    QTimer::singleShot(0, popup, [guard, answer, seen] {
        if (!guard || !guard->isVisible())
            return;
        USHORT id = answer(seen);
        // The answer callback may itself have destroyed the menu, so the guard is tested again.
        if (!guard)
            return;
        QAction* action = id ? guard->actionForId(id) : nullptr;
        // Id 0, an unknown id, a disabled item or an item with an attached submenu closes the
        // pop-up. A conditional cascade has no attached menu, so triggering it chooses its default
        // item.
        if (action && action->isEnabled() && !action->menu())
            action->trigger();
        else
            guard->closeAll();
    });
}

}  // namespace

// Returns as soon as the menu is shown; the choice arrives later as a WM_COMMAND posted to owner.
BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG idItem, ULONG fs)
{
    if (!pmmenu::dataOf(menu))
        return FALSE;
    if (PopupMenu* old = PopupMenu::current())
        old->closeAll();

    QWidget* parentWidget = nullptr;
    QPoint anchor = screenPoint(parent, x, y, &parentWidget);
    auto* popup = new PopupMenu(menu, owner, parentWidget);
    // The pop-up disposes of itself whenever it hides. Deletion is deferred because this signal
    // comes from inside the menu's own hide.
    QObject::connect(popup, &QMenu::aboutToHide, popup, [popup] {
        popup->hideSubmenus();
        popup->deleteLater();
    });

    QPoint topLeft = anchor;
    QAction* at = nullptr;
    if (fs & PU_POSITIONONITEM) {
        for (QAction* a : popup->actions())
            if (!a->isSeparator() && a->data().toUInt() == static_cast<uint>(static_cast<USHORT>(idItem))) {
                at = a;
                break;
            }
        // Shifts the menu so that the item's corner lands on the anchor: an item at (1, 44) and an
        // anchor at (500, 300) put the menu at (499, 256). An id not found at the top level leaves
        // the menu at the anchor.
        if (at)
            topLeft -= popup->actionGeometry(at).topLeft();
    }
    // Constraining comes last, so staying on the screen wins over the alignment. The size hint
    // serves because the menu is not shown yet.
    topLeft = constrained(topLeft, popup->sizeHint(), anchor, fs);

    PopupMenu::setCurrent(popup);
    popup->popup(topLeft);
    if (at)
        popup->setActiveAction(at);

    pmauto::PopupMenuSeen seen = describe(owner, menu, x, y, fs);
    pmauto::state().popups.push_back(seen);
    answerLater(popup, seen);
    return TRUE;
}
