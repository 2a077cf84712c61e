// The task list: switch entries, their titles, and the task-bar hint that
// makes a frame show in the desktop's task bar only while it has an entry.
#include "platform/automation/automation.h"
#include "platform/frame/frame.h"
#include "platform/pm.h"
#include "platform/kernel/ownwindow.h"
#include "platform/kernel/wincore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// Checks that a frame's switch entry, its window title and its task-bar hint stay in step, from
// creation to removal. The frames hold a client that leaves its messages to the default procedure,
// so what the tests see comes from the platform alone. Entries are made either by the FCF_TASKLIST
// flag or by WinAddSwitchEntry, then read back through the Win calls, pmauto and the widgets. The
// hint is on while a frame has no entry and off while it has one.
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

class TaskListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinInitialize(0);
        // makeFrame() names this class, so it must be registered before the first frame is made.
        WinRegisterClass(1, "test.client", clientProc, 0, 4);
    }

    HWND makeFrame(ULONG flags, PCSZ title)
    {
        HWND client = 0;
        // FCF_TASKLIST is left to the caller: passing 0 gives a frame without an entry.
        flags |= FCF_TITLEBAR | FCF_SIZEBORDER;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "test.client", title, 0, 0, 1, &client);
        // The frame is created with style 0, hence not visible; this call gives it its size and
        // shows it.
        WinSetWindowPos(frame, HWND_TOP, 10, 10, 200, 150, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        return frame;
    }

    static SWCNTRL entryFor(HWND frame, const std::string& title, PID pid)
    {
        SWCNTRL e;
        // The zeros also end the title: strncpy below stops one byte short of the array, so a
        // title of 80 characters is cut and still terminated.
        std::memset(&e, 0, sizeof(e));
        e.hwnd = frame;
        e.idProcess = pid;
        e.uchVisibility = SWL_VISIBLE;
        e.fbJump = SWL_JUMPABLE;
        std::strncpy(e.szSwtitle, title.c_str(), sizeof(e.szSwtitle) - 1);
        return e;
    }

    // The task-bar hint the platform asked for: kept in the frame's record,
    // or in the icon's own state.
    static bool skipsTaskbar(QWidget* w)
    {
        // Tried first because a minimized frame's icon keeps the hint in itself, while a frame is
        // looked up by its window handle. A widget with no record counts as not skipping.
        if (auto* own = dynamic_cast<OwnWindow*>(w))
            return own->skipsTaskbar;
        WindowRecord* rec = pmcore::find(pmcore::hwndOfWidget(w));
        return rec && rec->skipsTaskbar;
    }
    static QWidget* widget(HWND frame) { return pmcore::widgetOf(frame); }
};

TEST_F(TaskListTest, TheTaskListFlagGivesTheFrameAnEntryWithItsTitle)
{
    HWND frame = makeFrame(FCF_TASKLIST, "Velko");
    auto seen = pmauto::switchEntries();
    // The list is not limited to one frame, so the exact count holds only if each test takes its
    // entries away again.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, frame);
    EXPECT_EQ(seen[0].title, "Velko");
    EXPECT_EQ(seen[0].visibility, SWL_VISIBLE);

    HSWITCH handle = WinQuerySwitchHandle(frame, 0);
    EXPECT_EQ(handle, seen[0].handle);
    SWCNTRL e;
    ASSERT_EQ(WinQuerySwitchEntry(handle, &e), 0u);
    EXPECT_EQ(e.fbJump, SWL_JUMPABLE);
    EXPECT_EQ(e.idProcess, PID(getpid()));
    PID pid = 0;
    TID tid = 0;
    ASSERT_TRUE(WinQueryWindowProcess(frame, &pid, &tid));
    EXPECT_EQ(pid, PID(getpid()));
    // With no window given, the process alone must find the entry.
    EXPECT_EQ(WinQuerySwitchHandle(NULLHANDLE, pid), handle);

    EXPECT_FALSE(skipsTaskbar(widget(frame)));
    EXPECT_EQ(widget(frame)->windowTitle(), "Velko");

    // The entry goes with its frame.
    WinDestroyWindow(frame);
    EXPECT_TRUE(pmauto::switchEntries().empty());
    // The handle is stale by now; the queries must answer with zero or false.
    EXPECT_EQ(WinQuerySwitchHandle(frame, 0), 0u);
    EXPECT_FALSE(WinQueryWindowProcess(frame, &pid, &tid));
}

TEST_F(TaskListTest, EntriesAreAddedChangedAndRemovedAndTheTaskBarFollows)
{
    HWND frame = makeFrame(0, "");
    // Stays without an entry throughout, to show that changes to one frame do not reach another.
    HWND other = makeFrame(0, "Other");
    EXPECT_EQ(WinQuerySwitchHandle(frame, 0), 0u);
    EXPECT_TRUE(skipsTaskbar(widget(frame)));

    PID pid = 0;
    WinQueryWindowProcess(frame, &pid, nullptr);
    SWCNTRL e = entryFor(frame, "Note 3", pid);
    HSWITCH handle = WinAddSwitchEntry(&e);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(WinQuerySwitchHandle(frame, 0), handle);
    EXPECT_EQ(WinQuerySwitchHandle(other, 0), 0u);
    EXPECT_FALSE(skipsTaskbar(widget(frame)));
    EXPECT_TRUE(skipsTaskbar(widget(other)));
    // The frame was created with an empty title, so this text can only come from the entry.
    EXPECT_EQ(widget(frame)->windowTitle(), "Note 3");

    // A change passes no process; the entry keeps its own.
    SWCNTRL changed = entryFor(frame, std::string(80, 'x'), 0);
    EXPECT_EQ(WinChangeSwitchEntry(handle, &changed), 0u);
    SWCNTRL q;
    ASSERT_EQ(WinQuerySwitchEntry(handle, &q), 0u);
    EXPECT_EQ(std::string(q.szSwtitle), std::string(MAXNAMEL + 3, 'x'));
    EXPECT_EQ(q.idProcess, pid);
    EXPECT_EQ(pmauto::switchEntries().at(0).title, std::string(MAXNAMEL + 3, 'x'));
    EXPECT_EQ(widget(frame)->windowTitle().toStdString(), std::string(MAXNAMEL + 3, 'x'));

    // UTF-8 titles are bytes in, bytes out.
    SWCNTRL utf8 = entryFor(frame, "K\xC3\xA4se \xE2\x82\xAC", 0);
    WinChangeSwitchEntry(handle, &utf8);
    EXPECT_EQ(pmauto::switchEntries().at(0).title, "K\xC3\xA4se \xE2\x82\xAC");
    EXPECT_EQ(widget(frame)->windowTitle(), QString::fromUtf8("K\xC3\xA4se \xE2\x82\xAC"));

    EXPECT_EQ(WinRemoveSwitchEntry(handle), 0u);
    EXPECT_EQ(WinQuerySwitchHandle(frame, 0), 0u);
    EXPECT_TRUE(pmauto::switchEntries().empty());
    EXPECT_TRUE(skipsTaskbar(widget(frame)));
    // The calls return 0 on success, so a handle already removed must give something else in all
    // three.
    EXPECT_NE(WinRemoveSwitchEntry(handle), 0u);
    EXPECT_NE(WinChangeSwitchEntry(handle, &e), 0u);
    EXPECT_NE(WinQuerySwitchEntry(handle, &q), 0u);
}

TEST_F(TaskListTest, AMinimizedFrameShowsInTheTaskBarAsItsIcon)
{
    HWND frame = makeFrame(0, "");
    SWCNTRL e = entryFor(frame, "Shopping", PID(getpid()));
    HSWITCH handle = WinAddSwitchEntry(&e);
    // Only the minimize flag is set, so the zero position and size are not applied.
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    // Fetched after minimizing, as the icon is a widget apart from the frame with its own title
    // and hint.
    QWidget* icon = pmframe::minimizedIcon(frame);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(skipsTaskbar(icon));
    EXPECT_EQ(icon->windowTitle(), "Shopping");
    EXPECT_EQ(pmframe::iconLabel(frame), "Shopping");   // the frame has no text of its own

    WinRemoveSwitchEntry(handle);
    // Removing the entry must reach the icon while it stands for the frame, not just the hidden
    // frame.
    EXPECT_TRUE(skipsTaskbar(icon));
}

}  // namespace
