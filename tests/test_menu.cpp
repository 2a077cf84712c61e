// Menus as data and pop-up menus, with the program's own templates.
#include "support/ownerwindow.h"

#include "app/windowhelpers.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "resources/ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <optional>

namespace {

// Loads menus from resource templates, checks them as data through messages to the menu window,
// and then as Qt pop-ups on the screen. The fixture's popUp installs a callback that records what
// a menu shows and returns the id to choose, calls WinPopupMenu and pumps the events. A choice
// reaches the owner window as WM_COMMAND, which commands() reads back from OwnerWindow's log as id
// and source pairs. Both the log and the callback outlive one pop-up, so a test that counts the
// commands of several pop-ups clears the log between them. Tests of keys, clicks and placement
// install no callback and act on the open QMenu themselves.
struct Command {
    USHORT id;
    USHORT source;
    bool operator==(const Command&) const = default;
};

// The commands the owner got, in order.
std::vector<Command> commands()
{
    std::vector<Command> out;
    // Other messages in the log are passed over, so they cannot disturb a comparison. The id is
    // the low half of mp1 and the source the low half of mp2.
    for (const SeenMessage& s : OwnerWindow::log().only({WM_COMMAND}))
        out.push_back({SHORT1FROMMP(s.mp1), SHORT1FROMMP(s.mp2)});
    return out;
}

// PU_POSITIONONITEM gives the item id passed to WinPopupMenu its meaning: that item goes to the
// given point. The two constrain flags may move the menu away from there to keep it on the screen.
constexpr ULONG kPopupFlags = PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinInitialize(0);
        // The placement test computes its expected point from this corner, so a change of 100 or
        // 200 needs a change there too.
        owner_ = ownerWindow_.create(100, 200, 300, 200);
    }
    // The callbacks hold references to locals of the test. One left behind by a failed assertion
    // would write to dead variables in a later test.
    void TearDown() override { pmauto::onPopupMenu(nullptr); }

    // Pops the menu up as the windows do and answers it with `choice`.
    pmauto::PopupMenuSeen popUp(HWND menu, USHORT choice)
    {
        pmauto::PopupMenuSeen seen{};
        pmauto::onPopupMenu([&](const pmauto::PopupMenuSeen& s) {
            seen = s;
            // Zero chooses nothing: the menu closes without a command, so a test can read the
            // texts and check marks alone.
            return choice;
        });
        // CMD_NEWNOTE is the item to place at the point, not the one chosen.
        EXPECT_TRUE(WinPopupMenu(owner_, owner_, menu, 150, 150, CMD_NEWNOTE, kPopupFlags));
        pmauto::pump();
        // The callback refers to seen and choice, which end with this call, so it has to go before
        // the return.
        pmauto::onPopupMenu(nullptr);
        return seen;
    }

    // Finds an item by the id stored in its action's data, at this level only and without looking
    // into submenus. The cast is unchecked, so menu must be a live QMenu; the result is null if no
    // item has the id.
    static QAction* actionFor(QWidget* menu, USHORT id)
    {
        for (QAction* a : static_cast<QMenu*>(menu)->actions())
            if (!a->isSeparator() && a->data().toUInt() == id)
                return a;
        return nullptr;
    }

    OwnerWindow ownerWindow_;
    HWND owner_ = 0;
};

// Checks each template by count, by id and by shown text. A separator is MID_SEPARATOR in ids and
// an empty string in texts, so both lists have one entry for each position. The texts keep the
// tilde and the tab as the template has them.
TEST_F(MenuTest, TemplatesLoadWithTheirItemsInOrder)
{
    struct Case {
        ULONG id;
        std::vector<std::string> texts;
        std::vector<USHORT> ids;
    };
    const Case cases[] = {
        {1,
         {"~New note", "Save ~all", "", "~Select", "~For selected", "", "Product ~information", "", "E~xit\tALT+X"},
         {1, 61, MID_SEPARATOR, 43, 44, MID_SEPARATOR, 65, MID_SEPARATOR, 2}},
        {2,
         {"H~ide", "~Close & delete", "", "~Titlebar", "~Vertical scrollbar", "~Horizontal scrollbar",
          "Show in task~list", "", "~Wordwrap", "Auto~hide", "", "~Print", "", "Save as ~default", "", "~New note",
          "Save ~all", "Product ~information", "", "E~xit\tALT+X"},
         {13, 11, MID_SEPARATOR, 4, 5, 6, 12, MID_SEPARATOR, 7, 9, MID_SEPARATOR, 62, MID_SEPARATOR, 10,
          MID_SEPARATOR, 1, 61, 65, MID_SEPARATOR, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HWND menu = WinLoadMenu(HWND_DESKTOP, 0, c.id);
        ASSERT_NE(menu, 0u);
        EXPECT_EQ(WinQueryWindow(menu, QW_PARENT), HWND_OBJECT);
        EXPECT_EQ(WinQueryWindow(menu, QW_OWNER), HWND_DESKTOP);
        // A wrong count ends the test here, before the loop asks for positions the menu may not
        // have.
        ASSERT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr)), c.ids[i]) << i;
        EXPECT_EQ(popUp(menu, 0).items, c.texts);
    }
    // Neither template loaded above has the id 99; a failed load gives a null handle, not an empty
    // menu.
    EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, 0, 99), 0u);
}

TEST_F(MenuTest, QueryItemSearchesSubmenusOnlyWhenAsked)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_MAINMENU);
    MENUITEM forSelected{};
    // The high half of mp1 says whether submenus are searched; FALSE is enough for an item of the
    // top level. Positions count from zero and include separators: New note 0, Save all 1,
    // separator 2, Select 3, For selected 4.
    ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(CMD_FORSELECTED, FALSE), MPFROMP(&forSelected)));
    EXPECT_EQ(forSelected.iPosition, 4);
    EXPECT_EQ(forSelected.afStyle, MIS_TEXT | MIS_SUBMENU);
    ASSERT_NE(forSelected.hwndSubMenu, 0u);
    EXPECT_EQ(WinQueryWindow(forSelected.hwndSubMenu, QW_OWNER), menu);

    struct Case {
        USHORT id;
        BOOL deep;
        bool found;
        SHORT position;
        USHORT attribute;
    };
    // A position counts within the menu that holds the item, so CMD_TITLEBAR_ON is at 0 though the
    // search began in the main menu. Its check mark comes from the template, as nothing has set
    // one yet. CMD_PRINTQUICK is not found even with submenus searched.
    const Case cases[] = {
        {CMD_TITLEBAR_ON, FALSE, false, 0, 0},
        {CMD_TITLEBAR_ON, TRUE, true, 0, MIA_CHECKED},
        {CMD_TITLEBAR_OFF, TRUE, true, 1, 0},
        {CMD_CASCADE_TITLEBAR, TRUE, true, 4, 0},
        {CMD_SEL_PRINT, TRUE, true, 13, 0},
        {CMD_EXIT, FALSE, true, 8, 0},
        {CMD_PRINTQUICK, TRUE, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MENUITEM item{};
        EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(c.id, c.deep), MPFROMP(&item))) != 0, c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(item.id, c.id);
        EXPECT_EQ(item.iPosition, c.position);
        EXPECT_EQ(item.afAttribute, c.attribute);
    }
    // The On/Off submenus belong to the "For selected" submenu.
    MENUITEM cascade{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(CMD_CASCADE_TITLEBAR, TRUE), MPFROMP(&cascade));
    EXPECT_EQ(WinQueryWindow(cascade.hwndSubMenu, QW_OWNER), forSelected.hwndSubMenu);
    char text[32];
    // The high half of mp1 is the size of the buffer. The result counts characters without the
    // terminating zero, 2 for "On".
    EXPECT_EQ(LONGFROMMR(WinSendMsg(cascade.hwndSubMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(CMD_TITLEBAR_ON, 32), text)), 2u);
    EXPECT_STREQ(text, "On");
}

TEST_F(MenuTest, CheckMarksFollowSetItemAttrInTheNextPopup)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTEMENU);
    auto check = [&](USHORT id, bool on) {
        // mp2 carries the mask in its low half and the new value in its high half. With the mask
        // MIA_CHECKED other attributes stay as they are, and a value of 0 clears the mark.
        EXPECT_TRUE(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_CHECKED, on ? MIA_CHECKED : 0)));
    };
    check(CMD_TITLEBAR, true);
    check(CMD_WORDWRAP, true);
    bool titlebarShownChecked = false;
    pmauto::onPopupMenu([&](const pmauto::PopupMenuSeen&) {
        // The action is looked at inside the callback, because the Qt menu exists only while the
        // pop-up is open.
        QAction* a = actionFor(pmauto::openPopupMenu(), CMD_TITLEBAR);
        titlebarShownChecked = a && a->isCheckable() && a->isChecked();
        return USHORT(0);
    });
    WinPopupMenu(owner_, owner_, menu, 150, 150, CMD_TITLEBAR, kPopupFlags);
    pmauto::pump();
    EXPECT_TRUE(titlebarShownChecked);
    // The ids 4 and 7 are the marks set above. 63 was not set here, so it comes checked from the
    // template and also stays in the list below.
    EXPECT_EQ(pmauto::popupMenus().back().checked, (std::vector<USHORT>{4, 7, 63}));

    check(CMD_TITLEBAR, false);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(CMD_TITLEBAR, TRUE), MPFROMSHORT(MIA_CHECKED))), 0);
    EXPECT_EQ(popUp(menu, 0).checked, (std::vector<USHORT>{7, 63}));
    // An id the menu does not have makes the message return false.
    EXPECT_FALSE(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(999, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)));
}

TEST_F(MenuTest, ChoicesPostTheirCommandAndConditionalCascadesTheirDefault)
{
    HWND mainMenu = WinLoadMenu(HWND_DESKTOP, 0, ID_MAINMENU);
    MENUITEM forSelected{};
    WinSendMsg(mainMenu, MM_QUERYITEM, MPFROM2SHORT(CMD_FORSELECTED, TRUE), MPFROMP(&forSelected));
    // The cascade has to be made on the menu window that directly holds the item, here the "For
    // selected" submenu and not mainMenu.
    makeConditionalCascade(forSelected.hwndSubMenu, CMD_CASCADE_TITLEBAR, CMD_TITLEBAR_ON);
    HWND noteMenu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTEMENU);
    makeConditionalCascade(noteMenu, CMD_PRINT, CMD_PRINTQUICK);

    MENUITEM print{};
    WinSendMsg(noteMenu, MM_QUERYITEM, MPFROM2SHORT(CMD_PRINT, TRUE), MPFROMP(&print));
    // The style and the default id belong to the submenu's window, so the item has to be queried
    // first to get its handle.
    EXPECT_TRUE(WinQueryWindowULong(print.hwndSubMenu, QWL_STYLE) & MS_CONDITIONALCASCADE);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(print.hwndSubMenu, MM_QUERYDEFAULTITEMID, nullptr, nullptr)), CMD_PRINTQUICK);

    struct Case {
        HWND menu;
        USHORT choice;
        std::optional<USHORT> posted;
    };
    // Choosing the item of a conditional cascade posts the cascade's default, so CMD_PRINT arrives
    // as CMD_PRINTQUICK. An item inside the cascade posts its own id.
    const Case cases[] = {
        {noteMenu, CMD_PRINT, CMD_PRINTQUICK},
        {noteMenu, CMD_PRINTDIALOG, CMD_PRINTDIALOG},
        {noteMenu, CMD_HIDE, CMD_HIDE},
        {noteMenu, 0, std::nullopt},
        {mainMenu, CMD_CASCADE_TITLEBAR, CMD_TITLEBAR_ON},
        {mainMenu, CMD_TITLEBAR_OFF, CMD_TITLEBAR_OFF},
        {mainMenu, CMD_SELECTALL, CMD_SELECTALL},
        {mainMenu, CMD_SELECTMENU, std::nullopt},      // a plain submenu item is no command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        OwnerWindow::log().clear();
        // A QPointer turns null when its widget is destroyed, so the deletion can be checked
        // without touching the dead menu.
        QPointer<QWidget> shown;
        pmauto::onPopupMenu([&](const pmauto::PopupMenuSeen&) {
            shown = pmauto::openPopupMenu();
            return c.choice;
        });
        WinPopupMenu(owner_, owner_, c.menu, 150, 150, 1, kPopupFlags);
        pmauto::pump();
        std::vector<Command> expected;
        if (c.posted)
            expected.push_back({*c.posted, CMDSRC_MENU});
        EXPECT_EQ(commands(), expected);
        EXPECT_EQ(pmauto::openPopupMenu(), nullptr);
        EXPECT_TRUE(shown.isNull());       // the closed menu is deleted
    }
}

TEST_F(MenuTest, ConditionalCascadeOpensFromItsArrowOnlyAndItsItemChoosesTheDefault)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTEMENU);
    makeConditionalCascade(menu, CMD_PRINT, CMD_PRINTQUICK);
    // No callback is installed, so the menu stays open for the clicks and keys that follow.
    ASSERT_TRUE(WinPopupMenu(owner_, owner_, menu, 150, 150, CMD_TITLEBAR, kPopupFlags));
    pmauto::pump();
    auto* popup = static_cast<QMenu*>(pmauto::openPopupMenu());
    ASSERT_NE(popup, nullptr);
    QAction* print = actionFor(popup, CMD_PRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->menu(), nullptr);      // so hovering cannot open it

    // Sends a press and a release to the pop-up at a point in its own coordinates. The release
    // names the left button but lists none as held, as Qt does for a real one.
    auto click = [&](QPoint pos) {
        QPoint global = popup->mapToGlobal(pos);
        QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(popup, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(popup, &release);
        pmauto::pump();
    };
    QRect r = popup->actionGeometry(print);
    // Four pixels in from the right edge is on the arrow. This click opens the cascade and posts
    // no command.
    click(QPoint(r.right() - 4, r.center().y()));
    QMenu* cascade = nullptr;
    // Submenus that are not open may be children of the pop-up too; the visible one is the cascade
    // just opened.
    for (QMenu* m : popup->findChildren<QMenu*>())
        if (m->isVisible())
            cascade = m;
    ASSERT_NE(cascade, nullptr);
    ASSERT_FALSE(cascade->actions().isEmpty());
    EXPECT_EQ(cascade->actions().front()->text(), "&Quick");
    EXPECT_TRUE(commands().empty());

    // The keyboard: Left goes back from the cascade, Right opens it again,
    // Enter on the item itself chooses the default.
    auto press = [](QWidget* w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        pmauto::pump();
    };
    press(cascade, Qt::Key_Left);
    EXPECT_FALSE(cascade->isVisible());
    press(popup, Qt::Key_Right);
    EXPECT_TRUE(cascade->isVisible());
    press(cascade, Qt::Key_Left);
    // Return acts on the active item, so going back with Left must leave the print item active.
    EXPECT_EQ(popup->activeAction(), print);
    EXPECT_TRUE(commands().empty());
    press(popup, Qt::Key_Return);
    EXPECT_EQ(commands(), (std::vector<Command>{{CMD_PRINTQUICK, CMDSRC_MENU}}));
    EXPECT_EQ(pmauto::openPopupMenu(), nullptr);

    // A click on the item itself, away from the arrow, does the same.
    OwnerWindow::log().clear();
    ASSERT_TRUE(WinPopupMenu(owner_, owner_, menu, 150, 150, CMD_TITLEBAR, kPopupFlags));
    pmauto::pump();
    // The first pop-up is gone and its pointers with it, so popup and print are fetched anew. The
    // click lambda holds popup by reference and so uses the new one.
    popup = static_cast<QMenu*>(pmauto::openPopupMenu());
    ASSERT_NE(popup, nullptr);
    print = actionFor(popup, CMD_PRINT);
    r = popup->actionGeometry(print);
    click(QPoint(r.left() + 10, r.center().y()));
    EXPECT_EQ(commands(), (std::vector<Command>{{CMD_PRINTQUICK, CMDSRC_MENU}}));
    EXPECT_EQ(pmauto::openPopupMenu(), nullptr);
}

TEST_F(MenuTest, PositionOnItemPutsThatItemAtThePointAndPreselectsIt)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTEMENU);
    ASSERT_TRUE(WinPopupMenu(owner_, owner_, menu, 150, 150, CMD_TITLEBAR, kPopupFlags));
    pmauto::pump();
    auto* popup = static_cast<QMenu*>(pmauto::openPopupMenu());
    ASSERT_NE(popup, nullptr);
    QAction* titlebar = actionFor(popup, CMD_TITLEBAR);
    // (150, 150) of a window whose lower left is (100, 200) is the screen's
    // (250, 350), counted upward from its bottom.
    const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Qt counts y downward, so a height of 350 above the bottom is screenCy - 350 from the top. It
    // is the item's top left corner that must lie there, not the menu's.
    EXPECT_EQ(popup->mapToGlobal(popup->actionGeometry(titlebar).topLeft()), QPoint(250, screenCy - 350));
    EXPECT_EQ(popup->activeAction(), titlebar);
    popup->hide();
}

TEST_F(MenuTest, ConstrainedMenusStayOnTheScreen)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTEMENU);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        LONG x, y;
        USHORT item;
    };
    const LONG top = screen.height() - 2;
    // The first two points are near the bottom right on a screen about 800 pixels wide, the others
    // near the top left. Placed on its last item a menu extends upward from the point, on its
    // first item downward, so both the lower and the upper edge are put to the test.
    const Case cases[] = {{790, 10, CMD_EXIT}, {795, 5, CMD_HIDE}, {2, top, CMD_EXIT}, {2, top, CMD_HIDE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " item " << c.item);
        // With HWND_DESKTOP as the parent the point is in screen coordinates; owner_ is still the
        // owner.
        ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, owner_, menu, c.x, c.y, c.item, kPopupFlags));
        pmauto::pump();
        QWidget* popup = pmauto::openPopupMenu();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(screen.contains(popup->geometry())) << popup->geometry().x() << "," << popup->geometry().y();
        popup->hide();
        pmauto::pump();
    }
}

TEST_F(MenuTest, TildeMarksTheMnemonicAndAmpersandsStayLiteral)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTEMENU);
    WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(CMD_HIDE), MPFROMP("Hide & ~seek"));
    ASSERT_TRUE(WinPopupMenu(owner_, owner_, menu, 150, 150, CMD_TITLEBAR, kPopupFlags));
    pmauto::pump();
    QWidget* popup = pmauto::openPopupMenu();
    ASSERT_NE(popup, nullptr);
    // Qt marks a mnemonic with an ampersand, so the tilde becomes one and a literal ampersand has
    // to be doubled.
    EXPECT_EQ(actionFor(popup, CMD_CLOSEDELETE)->text(), "&Close && delete");
    EXPECT_EQ(actionFor(popup, CMD_EXIT)->text(), "E&xit\tALT+X");      // Qt shows text after a tab as key text
    EXPECT_EQ(actionFor(popup, CMD_HIDE)->text(), "Hide && &seek");
    // An item without a check mark is not even checkable in Qt.
    EXPECT_FALSE(actionFor(popup, CMD_VSCROLL)->isCheckable());
    popup->hide();
}

}  // namespace
