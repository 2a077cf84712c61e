// The Qt side of a pop-up menu: a QMenu built afresh from a menu window's
// items each time it pops up, so that attribute changes show.
#pragma once

#include "pmwin.h"

#include <QMenu>

#include <map>
#include <string>

struct MenuItemData;

class PopupMenu : public QMenu {
    Q_OBJECT
public:
    // Builds the items of `menu` (and of its submenus). Chosen commands are
    // posted to `owner`. A submenu of a conditional cascade is detached from
    // its item and passes its cascadeParent, the menu that opens it.
    PopupMenu(HWND menu, HWND owner, QWidget* parent, PopupMenu* cascadeParent = nullptr);

    // The action of item id here or in a submenu, or null.
    QAction* actionForId(USHORT id) const;
    // Hides this menu and every submenu of it.
    void closeAll();
    void hideSubmenus();

    // "~" marks the mnemonic; a literal "&" must not become one.
    static QString qtText(const std::string& pmText);

    // The pop-up menu on the screen, or null.
    static PopupMenu* current();
    static void setCurrent(PopupMenu* menu);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void addItem(const MenuItemData& item);
    void choose(USHORT id);
    PopupMenu* root();
    PopupMenu* cascadeOf(const QAction* action) const;
    bool onCascadeArrow(const QAction* action, QPoint pos) const;
    void openCascade(QAction* action);

    HWND owner_;
    PopupMenu* cascadeParent_;
    std::map<const QAction*, PopupMenu*> cascades_;     // conditional cascades: opened by their arrow only
};
