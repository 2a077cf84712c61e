// The frame's controls as assistive tools see them, through QAccessible on
// real frames offscreen: each shown control is found by role and name, its
// press does what a click does, names follow the frame's state, and a hidden
// title bar takes its controls out of the tree.
#include "platform/frame/frame.h"
#include "platform/pm.h"
#include "platform/kernel/wincore.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

constexpr ULONG noteFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON
    | FCF_NOBYTEALIGN | FCF_ICON | FCF_AUTOICON;

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

bool waitFor(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.hasExpired(ms))
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Every object under root, depth first, root excluded.
void collect(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& out)
{
    for (int i = 0; root && i < root->childCount(); ++i)
        if (QAccessibleInterface* c = root->child(i)) {
            out.push_back(c);
            collect(c, out);
        }
}

class FrameAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinInitialize(0);
        WinRegisterClass(1, "test.client", clientProc, 0, 0);
    }

    HWND shownFrame(ULONG flags, PCSZ title = "Test")
    {
        HWND client = 0;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "test.client", title, 0, 0, 1, &client);
        WinSetWindowPos(f, HWND_TOP, 100, 50, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        return f;
    }

    static QAccessibleInterface* root(HWND frame)
    {
        return QAccessible::queryAccessibleInterface(pmcore::widgetOf(frame));
    }

    // The object under the frame with that role and name, or null; fails when there are two.
    static QAccessibleInterface* find(HWND frame, QAccessible::Role role, const QString& name)
    {
        std::vector<QAccessibleInterface*> all;
        collect(root(frame), all);
        QAccessibleInterface* found = nullptr;
        for (QAccessibleInterface* c : all)
            if (c->role() == role && c->text(QAccessible::Name) == name) {
                EXPECT_EQ(found, nullptr) << "two objects named " << name.toStdString();
                found = c;
            }
        return found;
    }

    static ULONG state(HWND hwnd)
    {
        SWP swp;
        WinQueryWindowPos(hwnd, &swp);
        return swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE);
    }

    static void press(QAccessibleInterface* iface)
    {
        ASSERT_NE(iface, nullptr);
        QAccessibleActionInterface* actions = iface->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
    }

    // Detaches the title row's controls as a note does to hide its title bar, or brings them back.
    static void setTitleRow(HWND frame, HWND controls[3], bool shown)
    {
        for (int i = 0; i < 3; ++i)
            WinSetParent(controls[i], shown ? frame : HWND_OBJECT, shown);
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON), nullptr);
    }
};

TEST_F(FrameAccessibleTest, EveryShownControlHasItsRoleNamePlaceAndActions)
{
    HWND frame = shownFrame(noteFlags, "Note #1");
    ASSERT_NE(root(frame), nullptr);
    QAccessibleInterface* sysMenu = find(frame, QAccessible::Button, "System menu");
    QAccessibleInterface* title = find(frame, QAccessible::TitleBar, "Note #1");
    QAccessibleInterface* minimize = find(frame, QAccessible::Button, "Minimize");
    QAccessibleInterface* maximize = find(frame, QAccessible::Button, "Maximize");
    ASSERT_TRUE(sysMenu && title && minimize && maximize);

    const QString pressName = QAccessibleActionInterface::pressAction();
    for (QAccessibleInterface* b : {sysMenu, minimize, maximize}) {
        SCOPED_TRACE(b->text(QAccessible::Name).toStdString());
        ASSERT_NE(b->actionInterface(), nullptr);
        EXPECT_TRUE(b->actionInterface()->actionNames().contains(pressName));
        EXPECT_FALSE(b->state().invisible);
        EXPECT_TRUE(b->isValid());
    }
    EXPECT_TRUE(!title->actionInterface() || title->actionInterface()->actionNames().isEmpty());

    // Each button is where it is drawn: two squares of the min/max control,
    // at the right of the title row; the tools can hit each by its place.
    QWidget* mm = pmcore::widgetOf(WinWindowFromID(frame, FID_MINMAX));
    ASSERT_NE(mm, nullptr);
    int t = mm->height();
    QPoint origin = mm->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(minimize->rect(), QRect(origin, QSize(t, t)));
    EXPECT_EQ(maximize->rect(), QRect(origin + QPoint(t, 0), QSize(t, t)));
    EXPECT_EQ(minimize->parent()->childAt(maximize->rect().center().x(), maximize->rect().center().y()), maximize);
    EXPECT_EQ(minimize->parent()->indexOfChild(maximize), 1);
    QWidget* sm = pmcore::widgetOf(WinWindowFromID(frame, FID_SYSMENU));
    EXPECT_EQ(sysMenu->rect(), QRect(sm->mapToGlobal(QPoint(0, 0)), sm->size()));
}

TEST_F(FrameAccessibleTest, TheButtonsFollowTheCreationFlags)
{
    struct Row {
        ULONG flags;
        bool sysMenu, minimize, maximize;
    };
    const Row rows[] = {
        {FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON, true, true, false},
        {FCF_TITLEBAR | FCF_MAXBUTTON, false, false, true},
        {FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        HWND frame = shownFrame(row.flags);
        EXPECT_EQ(find(frame, QAccessible::Button, "System menu") != nullptr, row.sysMenu);
        EXPECT_EQ(find(frame, QAccessible::Button, "Minimize") != nullptr, row.minimize);
        EXPECT_EQ(find(frame, QAccessible::Button, "Maximize") != nullptr, row.maximize);
        EXPECT_NE(find(frame, QAccessible::TitleBar, "Test"), nullptr);
        WinDestroyWindow(frame);
    }
}

TEST_F(FrameAccessibleTest, PressingMinimizeAndMaximizeDoesWhatAClickDoes)
{
    HWND frame = shownFrame(noteFlags);
    press(find(frame, QAccessible::Button, "Maximize"));
    ASSERT_TRUE(waitFor([&] { return state(frame) == SWP_MAXIMIZE; }));
    // The name follows the state: the same button now restores.
    EXPECT_EQ(find(frame, QAccessible::Button, "Maximize"), nullptr);
    press(find(frame, QAccessible::Button, "Restore"));
    ASSERT_TRUE(waitFor([&] { return state(frame) == 0; }));
    EXPECT_NE(find(frame, QAccessible::Button, "Maximize"), nullptr);

    QAccessibleInterface* maximize = find(frame, QAccessible::Button, "Maximize");
    QAccessibleInterface* minimize = find(frame, QAccessible::Button, "Minimize");
    press(minimize);
    ASSERT_TRUE(waitFor([&] { return state(frame) == SWP_MINIMIZE; }));
    EXPECT_NE(pmframe::minimizedIcon(frame), nullptr);
    EXPECT_FALSE(pmcore::widgetOf(frame)->isVisible());
    // While the frame is its icon, its buttons are not shown and cannot be pressed.
    EXPECT_TRUE(minimize->state().invisible);
    press(maximize);
    QApplication::processEvents();
    EXPECT_EQ(state(frame), SWP_MINIMIZE);
}

TEST_F(FrameAccessibleTest, PressingTheSystemMenuButtonOpensTheSystemMenu)
{
    HWND frame = shownFrame(noteFlags);
    QStringList items;
    // The menu runs its own loop; it is read and closed from inside it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                items << a->text();
            menu->close();
        }
    });
    poll.start(20);
    press(find(frame, QAccessible::Button, "System menu"));
    ASSERT_TRUE(waitFor([&] { return !items.isEmpty(); }));
    EXPECT_TRUE(items.contains("Mi&nimize")) << items.join('|').toStdString();
    EXPECT_EQ(pmcore::activeFrame(), frame);
}

TEST_F(FrameAccessibleTest, AHiddenTitleBarTakesItsControlsOutOfTheTree)
{
    HWND frame = shownFrame(noteFlags);
    HWND controls[3] = {WinWindowFromID(frame, FID_SYSMENU), WinWindowFromID(frame, FID_TITLEBAR),
                        WinWindowFromID(frame, FID_MINMAX)};
    setTitleRow(frame, controls, false);
    std::vector<QAccessibleInterface*> all;
    collect(root(frame), all);
    for (QAccessibleInterface* c : all)
        EXPECT_TRUE(c->role() != QAccessible::Button && c->role() != QAccessible::TitleBar)
            << c->text(QAccessible::Name).toStdString();
    // A button object a tool still holds says it is not shown, and its press does nothing.
    QAccessibleInterface* mm = QAccessible::queryAccessibleInterface(pmcore::widgetOf(controls[2]));
    ASSERT_NE(mm, nullptr);
    ASSERT_EQ(mm->childCount(), 2);
    QAccessibleInterface* minimize = mm->child(0);
    EXPECT_EQ(minimize->text(QAccessible::Name), "Minimize");
    EXPECT_TRUE(minimize->state().invisible);
    press(minimize);
    QApplication::processEvents();
    EXPECT_EQ(state(frame), 0u);

    setTitleRow(frame, controls, true);
    EXPECT_NE(find(frame, QAccessible::Button, "Minimize"), nullptr);
    EXPECT_NE(find(frame, QAccessible::Button, "System menu"), nullptr);
    EXPECT_NE(find(frame, QAccessible::TitleBar, "Test"), nullptr);
    EXPECT_FALSE(minimize->state().invisible);
}

}  // namespace
