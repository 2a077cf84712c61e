// Every command of the two pop-up menus, chosen in the real pop-up as the
// user chooses it: one table per menu, each row failing when its command
// does nothing or acts on the wrong note.
#include "support/velkoapp.h"

#include "note/note.h"
#include "note/noteappearance.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/kernel/wincore.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

// Drives the program's two pop-up menus and its drag tracking from inside the test process.
// Callbacks registered with pmauto play the user: one picks a menu item, the other works the
// tracking loop, and each has to be in place before the message that opens the menu or starts the
// drag. Table tests restart the program in an emptied directory for each row, place notes, send
// one command through choose() and then read the outcome from windows, store, list box or notes
// file. Fixture helpers are partly public because the check lambdas in the tables get the fixture
// as a parameter.
class CommandTest : public VelkoAppTest {
public:
    // For the rows of the tables.
    using TempDirTest::readFile;
    using VelkoAppTest::list;
    using VelkoAppTest::listEntries;
    using VelkoAppTest::store;

protected:
    // The base prepares first, then the program starts, so a test body finds it already running.
    // Table tests therefore begin each row by shutting down what is running, the first row
    // included.
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        start();
    }
    // The callbacks capture locals of the test by reference. Both are cleared before the base
    // takes the program down, so that no menu or drag during teardown can call into a stack frame
    // that is gone.
    void TearDown() override
    {
        pmauto::onPopupMenu(nullptr);
        pmauto::onTrackRect(nullptr);
        VelkoAppTest::TearDown();
    }

    // A plain note: title bar shown, no scroll bars, no wrap, no auto-hide.
    Note* addNote(LONG x, const char* text) { return placedNote(x, text, false); }

    // Opens the pop-up menu with the user's gesture on window and chooses item.
    pmauto::PopupMenuSeen choose(HWND window, USHORT item)
    {
        // Filled only if a menu really opens. When none does, the caller gets the default value
        // back, and a comparison of its owner with the expected window fails.
        pmauto::PopupMenuSeen seen{};
        // The callback's return value is the user's choice. An item of 0 chooses no command, which
        // lets a test look at the check marks without changing anything.
        pmauto::onPopupMenu([&](const pmauto::PopupMenuSeen& s) {
            seen = s;
            return item;
        });
        // The second half of the second parameter is 1, which in PM marks a request made with the
        // pointer rather than the keyboard.
        WinSendMsg(window, WM_CONTEXTMENU, MPFROM2SHORT(10, 10), MPFROM2SHORT(0, 1));
        // Lets messages still queued, such as a command posted by the menu, take effect before the
        // callback is removed and the caller looks at the result.
        pump();
        pmauto::onPopupMenu(nullptr);
        return seen;
    }

    // Asks the frame, not the client or the edit control, because the frame is the window that is
    // minimized.
    static bool minimized(NoteWindow* w)
    {
        SWP swp{};
        WinQueryWindowPos(w->frame, &swp);
        return swp.fl & SWP_MINIMIZE;
    }
    static bool hasSwitchEntry(NoteWindow* w)
    {
        // Entries are matched by frame handle, so the title of a note plays no part.
        for (const auto& e : pmauto::switchEntries())
            if (e.hwnd == w->frame)
                return true;
        return false;
    }
    // Takes w->edit afresh at each call, so after the edit control has been rebuilt the style read
    // is that of the current one.
    static bool editHas(NoteWindow* w, ULONG style) { return WinQueryWindowULong(w->edit, QWL_STYLE) & style; }
    static bool wraps(NoteWindow* w) { return LONGFROMMR(WinSendMsg(w->edit, MLM_QUERYWRAP, nullptr, nullptr)); }
    // A hidden title bar is detached from its frame, so looking it up by id among the frame's
    // children finds nothing.
    static bool titleBarShown(NoteWindow* w) { return WinWindowFromID(w->frame, FID_TITLEBAR) != NULLHANDLE; }

public:
    // Builds the set from a query that returns the next selected item after a given index: item i
    // is selected exactly when the query from i - 1 answers i. For item 0 the start is -1, which
    // is LIT_FIRST. With 0 and 2 selected, the query from 0 answers 2, so 1 is left out, and the
    // query from 1 answers 2, so 2 goes in.
    std::set<int> selected() const
    {
        std::set<int> s;
        LONG n = LONGFROMMR(WinSendMsg(list()->listBox, LM_QUERYITEMCOUNT, nullptr, nullptr));
        for (LONG i = 0; i < n; ++i)
            if (LONG(LONGFROMMR(WinSendMsg(list()->listBox, LM_QUERYSELECTION, MPFROMSHORT(SHORT(i - 1)), nullptr))) == i)
                s.insert(int(i));
        return s;
    }
    // Sets entries 0 to 2 one by one, on or off, so whatever was selected among them before is
    // replaced. Entries from 3 on are not touched; the tests place at most three notes before
    // calling this.
    void select(std::set<int> items) const
    {
        for (int i = 0; i < 3; ++i)
            WinSendMsg(list()->listBox, LM_SELECTITEM, MPFROMSHORT(USHORT(i)), MPFROMSHORT(items.count(i) ? TRUE : FALSE));
    }
};

// ---- menu 2: a note's own menu ---------------------------------------------

struct NoteRow {
    const char* name;
    USHORT item;
    // What the command did to the note it was chosen on (a) and the other note (b).
    std::function<void(CommandTest&, Note* a, Note* b)> check;
};

TEST_F(CommandTest, EveryCommandOfTheNoteMenuActsOnItsNote)
{
    const NoteRow rows[] = {
        {"Hide", CMD_HIDE,
         [](CommandTest&, Note* a, Note* b) {
             EXPECT_TRUE(minimized(a->window));
             EXPECT_FALSE(minimized(b->window));
         }},
        {"Close & delete", CMD_CLOSEDELETE,
         [](CommandTest& t, Note* a, Note* b) {
             EXPECT_EQ(t.store()->count, 1);
             // After the command a may point to a deleted note, so it is only compared as an
             // address and never followed. All 512 slots are searched, since the store's count
             // alone would not tell which note went.
             EXPECT_EQ(std::count(t.store()->slots, t.store()->slots + 512, a), 0);
             EXPECT_EQ(std::count(t.store()->slots, t.store()->slots + 512, b), 1);
             EXPECT_EQ(t.listEntries().size(), 1u);
             // The list must have dropped the right entry too: b was second and now has to be the
             // first item's handle.
             EXPECT_EQ(WinSendMsg(t.list()->listBox, LM_QUERYITEMHANDLE, MPFROMSHORT(0), nullptr), static_cast<void*>(b));
             EXPECT_FALSE(pmauto::quitPosted());
         }},
        {"Titlebar", CMD_TITLEBAR,
         [](CommandTest&, Note* a, Note* b) {
             // Checks the note's own flag and the actual window, because one could change without
             // the other.
             EXPECT_EQ(a->window->titleBarHidden, 1);
             EXPECT_FALSE(titleBarShown(a->window));
             EXPECT_TRUE(titleBarShown(b->window));
         }},
        {"Vertical scrollbar", CMD_VSCROLL,
         [](CommandTest&, Note* a, Note* b) {
             EXPECT_TRUE(editHas(a->window, MLS_VSCROLL));
             EXPECT_FALSE(editHas(b->window, MLS_VSCROLL));
         }},
        {"Horizontal scrollbar", CMD_HSCROLL,
         [](CommandTest&, Note* a, Note* b) {
             EXPECT_TRUE(editHas(a->window, MLS_HSCROLL));
             EXPECT_FALSE(editHas(b->window, MLS_HSCROLL));
         }},
        {"Show in tasklist", CMD_TASKLIST,
         [](CommandTest&, Note* a, Note* b) {
             EXPECT_TRUE(hasSwitchEntry(a->window));
             EXPECT_FALSE(hasSwitchEntry(b->window));
         }},
        {"Wordwrap", CMD_WORDWRAP,
         [](CommandTest&, Note* a, Note* b) {
             EXPECT_TRUE(wraps(a->window));
             EXPECT_FALSE(wraps(b->window));
         }},
        {"Autohide", CMD_AUTOHIDE,
         [](CommandTest&, Note* a, Note* b) {
             EXPECT_EQ(a->window->autoHide, 1);
             EXPECT_EQ(b->window->autoHide, 0);
             EXPECT_FALSE(minimized(a->window)) << "auto-hide acts at the next activation change only";
         }},
        {"Save as default", CMD_SAVEASDEFAULT,
         [](CommandTest& t, Note*, Note*) {
             // Note a stands at x 400 and b at 100, so the stored x tells which note the default
             // was taken from.
             EXPECT_EQ(t.store()->defaultAppearance->swp.x, 400) << "the note it was chosen on";
             // A note made now must open with the saved default, which shows that the default is
             // used and not merely stored.
             Note* n = t.store()->newNote();
             SWP swp{};
             WinQueryWindowPos(n->window->frame, &swp);
             EXPECT_EQ(swp.x, 400);
         }},
        {"New note", CMD_NEWNOTE,
         [](CommandTest& t, Note*, Note*) {
             ASSERT_EQ(t.store()->count, 3);
             // The two placed notes fill slots 0 and 1, so the new one is in slot 2.
             EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), t.store()->slots[2]->window->frame) << "ready for typing";
         }},
        {"Save all", CMD_SAVEALL,
         [](CommandTest& t, Note*, Note*) {
             // The program is still running here, so the file read was written by the command and
             // not by a shutdown.
             QByteArray saved = t.readFile("velko.not");
             EXPECT_TRUE(saved.contains("alpha") && saved.contains("bravo"));
             EXPECT_FALSE(pmauto::quitPosted());
         }},
        {"Exit", CMD_EXIT,
         [](CommandTest& t, Note* a, Note*) {
             EXPECT_TRUE(pmauto::quitPosted()) << "the main window closes and ends the program";
             EXPECT_EQ(t.store()->count, 2) << "the note itself is not closed";
             EXPECT_EQ(std::count(t.store()->slots, t.store()->slots + 512, a), 1);
             EXPECT_TRUE(t.readFile("velko.not").contains("alpha"));
         }},
    };
    for (const NoteRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The order matters: the directory is emptied while no program runs, so the new one cannot
        // load notes left by the row before, and a file written during shutdown is removed as
        // well.
        shutdown();
        emptyDir();
        start();
        Note* a = addNote(400, "alpha");
        Note* b = addNote(100, "bravo");
        // Read before the command runs, because Close & delete takes the note and its window away
        // and a could no longer be followed.
        HWND client = a->window->client;
        pmauto::PopupMenuSeen seen = choose(a->window->edit, row.item);
        // The menu is asked for on the edit control but has to belong to the client of the same
        // note. A failure here ends the whole test, whereas an ASSERT inside a row's check only
        // leaves that check.
        ASSERT_EQ(seen.owner, client) << "the note's own menu";
        row.check(*this, a, b);
    }
}

// The check marks show the note's own switches, whatever another note set.
TEST_F(CommandTest, TheNoteMenuChecksTheNotesOwnSwitches)
{
    Note* a = addNote(400, "alpha");
    Note* b = addNote(100, "bravo");
    auto checks = [](const pmauto::PopupMenuSeen& s) {
        std::set<USHORT> c(s.checked.begin(), s.checked.end());
        c.erase(CMD_PRINTQUICK);   // checked in the template
        return c;
    };
    EXPECT_EQ(checks(choose(a->window->edit, 0)), (std::set<USHORT>{CMD_TITLEBAR}));
    // Each switch is toggled once from the plain state, so the title bar loses its mark and the
    // other five gain theirs.
    for (USHORT id : {CMD_TITLEBAR, CMD_VSCROLL, CMD_HSCROLL, CMD_TASKLIST, CMD_WORDWRAP, CMD_AUTOHIDE})
        choose(a->window->edit, id);
    EXPECT_EQ(checks(choose(a->window->edit, 0)),
              (std::set<USHORT>{CMD_VSCROLL, CMD_HSCROLL, CMD_TASKLIST, CMD_WORDWRAP, CMD_AUTOHIDE}));
    // Note b was never touched and must still show only the title bar's mark.
    EXPECT_EQ(checks(choose(b->window->edit, 0)), (std::set<USHORT>{CMD_TITLEBAR}));
}

// Dragging the text moves the whole note in steps of 8 pixels from the
// keyboard, and never off the desktop.
TEST_F(CommandTest, DraggingTheTextMovesTheNoteWithinTheDesktop)
{
    Note* a = addNote(400, "alpha");
    LONG screen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    auto press = [](QWidget* w, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(w, &up);
    };
    // Runs one complete keyboard move: the callback presses Right the given number of times inside
    // the tracking loop and Enter accepts. Returns where the frame ended up.
    auto drag = [&](int rights) {
        pmauto::onTrackRect([&] {
            QWidget* w = pmauto::trackingWidget();
            for (int i = 0; i < rights; ++i)
                press(w, Qt::Key_Right);
            press(w, Qt::Key_Return);
        });
        WinSendMsg(a->window->edit, WM_BEGINDRAG, MPFROM2SHORT(10, 10), nullptr);
        pump();
        pmauto::onTrackRect(nullptr);
        SWP swp{};
        WinQueryWindowPos(a->window->frame, &swp);
        return swp;
    };
    // Two steps of 8 take x from 400 to 416; y keeps the 60 the note was placed at.
    SWP moved = drag(2);
    EXPECT_EQ(moved.x, 416);
    EXPECT_EQ(moved.y, 60);
    // Asks for at least 73 pixels more than the desktop is wide, wherever the note stands. On a
    // desktop 800 wide that is 110 presses, or 880 pixels, so only the limit can stop it.
    moved = drag(int(screen / 8) + 10);
    EXPECT_EQ(moved.x + moved.cx, screen) << "the note stops at the desktop's edge";

    // A note kept far off the screen is shown within reach: the outline
    // starts where it is shown, and the note lands where the user put it.
    WinSetWindowPos(a->window->frame, NULLHANDLE, -30000, 60, 0, 0, SWP_MOVE);
    QWidget* shown = pmcore::widgetOf(a->window->frame);
    ASSERT_NE(shown, nullptr);
    int shownX = shown->x();
    ASSERT_EQ(shownX, 0);
    moved = drag(2);
    // Counted from the shown position, 0 + 2 * 8 = 16. Counting from the stored -30000 would leave
    // the note out of reach and the user's move without visible effect.
    EXPECT_EQ(moved.x, 16);
    EXPECT_EQ(shown->x(), 16);

    // A note stored with no size is shown at 48 x 48: so is its outline.
    WinSetWindowPos(a->window->frame, NULLHANDLE, 100, 100, 0, 0, SWP_MOVE | SWP_SIZE);
    ASSERT_EQ(shown->size(), QSize(48, 48));
    QRect outline;
    pmauto::onTrackRect([&] {
        QWidget* w = pmauto::trackingWidget();
        outline = w->geometry();
        // Escape gives the move up, so the note stays put and its geometry can be compared with
        // the outline afterwards.
        press(w, Qt::Key_Escape);
    });
    WinSendMsg(a->window->edit, WM_BEGINDRAG, MPFROM2SHORT(10, 10), nullptr);
    pump();
    pmauto::onTrackRect(nullptr);
    EXPECT_EQ(outline, shown->geometry()) << "the outline starts where the note is shown";
}

// A drag with the right button is recognised only once the pointer has gone
// a little way; the note still follows the pointer's whole way since the
// button went down, to where the button comes up. A move asked for without
// a drag (from the keyboard) takes nothing from the drag before it.
TEST_F(CommandTest, ARightButtonDragMovesTheNoteAsFarAsThePointerWent)
{
    Note* a = addNote(400, "alpha");
    auto* area = qobject_cast<QAbstractScrollArea*>(pmcore::widgetOf(a->window->edit));
    ASSERT_NE(area, nullptr);
    // The scroll area's viewport is the widget that receives mouse events over the text, so the
    // simulated ones are sent there.
    QWidget* text = area->viewport();
    const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Takes desktop coordinates and maps them into the receiving widget, so the same points serve
    // both the text, where the drag begins, and the tracking widget, where it ends.
    auto mouse = [](QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, w->mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    struct Case {
        const char* name;
        std::vector<QPoint> moves;   // in the tracking loop, before the release
        QPoint released;
    };
    // Offsets from the press point. The drag is recognised at (30, 20), so the cases cover moving
    // on before the release, a release further away with no move before it, and a release on the
    // very spot.
    const Case cases[] = {
        {"moved on", {QPoint(45, 30), QPoint(60, 40)}, QPoint(60, 40)},
        {"released further on", {}, QPoint(60, 40)},
        {"released where recognised", {}, QPoint(30, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinSetWindowPos(a->window->frame, NULLHANDLE, 400, 60, 0, 0, SWP_MOVE);
        // Computed after the note is put back at (400, 60), since the desktop position of the text
        // depends on where the note stands.
        const QPoint pressed = text->mapToGlobal(QPoint(50, 50));
        QRect outline;
        pmauto::onTrackRect([&] {
            QWidget* w = pmauto::trackingWidget();
            outline = w->geometry();
            for (QPoint m : c.moves)
                mouse(w, QEvent::MouseMove, pressed + m, Qt::NoButton, Qt::RightButton);
            mouse(w, QEvent::MouseButtonRelease, pressed + c.released, Qt::RightButton, Qt::NoButton);
        });
        mouse(text, QEvent::MouseButtonPress, pressed, Qt::RightButton, Qt::RightButton);
        mouse(text, QEvent::MouseMove, pressed + QPoint(30, 20), Qt::NoButton, Qt::RightButton);   // a drag from here
        pump();
        pmauto::onTrackRect(nullptr);
        // PM gives the bottom edge, 60, and the note is 150 high, so its top in Qt's downward
        // coordinates is the screen height less 210. The pointer has already gone 30 right and 20
        // down: on a screen 600 high the outline starts at (430, 410).
        EXPECT_EQ(outline.topLeft(), QPoint(430, int(screenCy - 60 - 150) + 20)) << "the outline starts at the pointer";
        SWP swp{};
        WinQueryWindowPos(a->window->frame, &swp);
        // A release at (60, 40) gives x 460 and y 20, one at (30, 20) gives x 430 and y 40.
        EXPECT_EQ(swp.x, 400 + c.released.x());
        EXPECT_EQ(swp.y, 60 - c.released.y()) << "PM's y grows upward";
    }

    pmauto::onTrackRect([&] {
        QWidget* w = pmauto::trackingWidget();
        for (int k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}) {
            QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(w, &down);
        }
    });
    SWP before{};
    WinQueryWindowPos(a->window->frame, &before);
    // Sent with no mouse press before it. Two Right steps must add exactly 16; an offset kept from
    // the last mouse drag would show up in x or y.
    WinSendMsg(a->window->edit, WM_BEGINDRAG, MPFROM2SHORT(10, 10), nullptr);
    pump();
    pmauto::onTrackRect(nullptr);
    SWP after{};
    WinQueryWindowPos(a->window->frame, &after);
    EXPECT_EQ(after.x, before.x + 16);
    EXPECT_EQ(after.y, before.y);
}

// ---- menu 1: the main window's menu -----------------------------------------

// A "For selected" command chosen with entries 0 and 1 selected and entry 2
// not: it acts on the first two notes only.
struct ForSelectedRow {
    const char* name;
    USHORT item;                                    // a command, or a cascade for its default
    std::function<void(NoteWindow*)> preset;        // the state every note starts from
    std::function<bool(NoteWindow*)> done;          // the command's effect on a note
};

TEST_F(CommandTest, EveryForSelectedCommandActsOnTheSelectedNotesOnly)
{
    // The presets bring a note to the state opposite to the command's effect, so that done() is
    // false beforehand and the unselected third note can prove it was left alone.
    auto minimize = [](NoteWindow* w) { WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE | SWP_SHOW); };
    auto hideTitle = [](NoteWindow* w) { w->setTitleBarHidden(TRUE); };
    auto vscroll = [](NoteWindow* w) { w->verticalScrollBar = 1; w->rebuildEditControl(); };
    auto hscroll = [](NoteWindow* w) { w->horizontalScrollBar = 1; w->rebuildEditControl(); };
    auto entry = [](NoteWindow* w) { w->taskListEntry = 1; w->addSwitchEntry(); };
    // Sets the note's field and the edit control together, as the other presets do for their
    // windows, so the command starts from a consistent note.
    auto wrap = [](NoteWindow* w) { w->wordWrap = 1; WinSendMsg(w->edit, MLM_SETWRAP, MPFROMSHORT(TRUE), nullptr); };
    auto hide = [](NoteWindow* w) { w->autoHide = 1; };
    // For commands whose opposite is already the state of a plain new note.
    auto nothing = [](NoteWindow*) {};
    const ForSelectedRow rows[] = {
        {"Show", CMD_SEL_SHOW, minimize, [](NoteWindow* w) { return !minimized(w); }},
        {"Hide", CMD_SEL_HIDE, nothing, minimized},
        {"Titlebar On", CMD_TITLEBAR_ON, hideTitle, titleBarShown},
        {"Titlebar cascade", CMD_CASCADE_TITLEBAR, hideTitle, titleBarShown},
        {"Titlebar Off", CMD_TITLEBAR_OFF, nothing, [](NoteWindow* w) { return !titleBarShown(w); }},
        {"Vertical On", CMD_VSCROLL_ON, nothing, [](NoteWindow* w) { return editHas(w, MLS_VSCROLL); }},
        {"Vertical cascade", CMD_CASCADE_VSCROLL, nothing, [](NoteWindow* w) { return editHas(w, MLS_VSCROLL); }},
        {"Vertical Off", CMD_VSCROLL_OFF, vscroll, [](NoteWindow* w) { return !editHas(w, MLS_VSCROLL); }},
        {"Horizontal On", CMD_HSCROLL_ON, nothing, [](NoteWindow* w) { return editHas(w, MLS_HSCROLL); }},
        {"Horizontal cascade", CMD_CASCADE_HSCROLL, nothing, [](NoteWindow* w) { return editHas(w, MLS_HSCROLL); }},
        {"Horizontal Off", CMD_HSCROLL_OFF, hscroll, [](NoteWindow* w) { return !editHas(w, MLS_HSCROLL); }},
        {"Tasklist Yes", CMD_TASKLIST_YES, nothing, hasSwitchEntry},
        {"Tasklist cascade", CMD_CASCADE_TASKLIST, nothing, hasSwitchEntry},
        {"Tasklist No", CMD_TASKLIST_NO, entry, [](NoteWindow* w) { return !hasSwitchEntry(w); }},
        {"Wordwrap On", CMD_WORDWRAP_ON, nothing, wraps},
        {"Wordwrap cascade", CMD_CASCADE_WORDWRAP, nothing, wraps},
        {"Wordwrap Off", CMD_WORDWRAP_OFF, wrap, [](NoteWindow* w) { return !wraps(w); }},
        {"Autohide On", CMD_AUTOHIDE_ON, nothing, [](NoteWindow* w) { return w->autoHide == 1; }},
        {"Autohide cascade", CMD_CASCADE_AUTOHIDE, nothing, [](NoteWindow* w) { return w->autoHide == 1; }},
        {"Autohide Off", CMD_AUTOHIDE_OFF, hide, [](NoteWindow* w) { return w->autoHide == 0; }},
    };
    for (const ForSelectedRow& row : rows) {
        SCOPED_TRACE(row.name);
        shutdown();
        emptyDir();
        start();
        Note* notes[] = {addNote(100, "alpha"), addNote(300, "bravo"), addNote(500, "charlie")};
        for (Note* n : notes)
            row.preset(n->window);
        select({0, 1});
        choose(list()->client, row.item);
        EXPECT_TRUE(row.done(notes[0]->window));
        EXPECT_TRUE(row.done(notes[1]->window));
        EXPECT_FALSE(row.done(notes[2]->window)) << "an entry that is not selected";
        EXPECT_EQ(selected(), (std::set<int>{0, 1})) << "the selection stays";
    }
}

TEST_F(CommandTest, CloseAndDeleteDeletesEverySelectedNote)
{
    // Deleting an entry moves the later ones up, so the sets include neighbours, a pair with a
    // gap, the end of the list and the whole list. With {0, 2}, the last note is at index 1 once
    // the first is gone.
    const std::set<int> selections[] = {{0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};
    for (const std::set<int>& chosen : selections) {
        SCOPED_TRACE(chosen.size() * 10 + *chosen.begin());
        shutdown();
        emptyDir();
        start();
        Note* notes[] = {addNote(100, "alpha"), addNote(300, "bravo"), addNote(500, "charlie")};
        select(chosen);
        choose(list()->client, CMD_SEL_CLOSEDELETE);
        EXPECT_EQ(store()->count, 3 - int(chosen.size()));
        LONG n = LONGFROMMR(WinSendMsg(list()->listBox, LM_QUERYITEMCOUNT, nullptr, nullptr));
        ASSERT_EQ(n, 3 - LONG(chosen.size()));
        // Counts the survivors in list order. For {0, 2} only notes[1] is left, and it has to be
        // entry 0.
        int left = 0;
        for (int i = 0; i < 3; ++i)
            if (!chosen.count(i)) {
                EXPECT_EQ(WinSendMsg(list()->listBox, LM_QUERYITEMHANDLE, MPFROMSHORT(USHORT(left++)), nullptr),
                          static_cast<void*>(notes[i]));
            }
    }
}

struct MainRow {
    const char* name;
    USHORT item;
    std::function<void(CommandTest&, Note* const* notes)> check;   // entries 0 and 1 selected before
};

TEST_F(CommandTest, EveryOtherCommandOfTheMainMenu)
{
    const MainRow rows[] = {
        {"New note", CMD_NEWNOTE,
         [](CommandTest& t, Note* const*) {
             ASSERT_EQ(t.store()->count, 4);
             EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), t.store()->slots[3]->window->frame) << "ready for typing";
         }},
        {"Save all", CMD_SAVEALL,
         [](CommandTest& t, Note* const*) {
             EXPECT_TRUE(t.readFile("velko.not").contains("charlie"));
             EXPECT_FALSE(pmauto::quitPosted());
         }},
        {"Exit", CMD_EXIT,
         [](CommandTest& t, Note* const*) {
             EXPECT_TRUE(pmauto::quitPosted());
             EXPECT_TRUE(t.readFile("velko.not").contains("charlie"));
         }},
        {"All", CMD_SELECTALL, [](CommandTest& t, Note* const*) { EXPECT_EQ(t.selected(), (std::set<int>{0, 1, 2})); }},
        {"All but current", CMD_SELECTALLBUTCURRENT,
         [](CommandTest& t, Note* const*) {
             // LIT_CURSOR asks for the item that has the cursor instead of a selected one; the
             // command must select everything except that item.
             int cursor = SHORT1FROMMR(WinSendMsg(t.list()->listBox, LM_QUERYSELECTION, MPFROMSHORT(USHORT(LIT_CURSOR)), nullptr));
             std::set<int> expected{0, 1, 2};
             expected.erase(cursor);
             EXPECT_EQ(t.selected(), expected);
             // Makes sure the cursor was on a real entry: an answer outside 0 to 2 would erase
             // nothing and leave three items.
             EXPECT_EQ(expected.size(), 2u);
         }},
        {"None", CMD_SELECTNONE, [](CommandTest& t, Note* const*) { EXPECT_EQ(t.selected(), std::set<int>{}); }},
        {"Hidden", CMD_SELECTHIDDEN, [](CommandTest& t, Note* const*) { EXPECT_EQ(t.selected(), (std::set<int>{2})); }},
        {"Shown", CMD_SELECTSHOWN, [](CommandTest& t, Note* const*) { EXPECT_EQ(t.selected(), (std::set<int>{0, 1})); }},
        {"Invert selection", CMD_INVERTSELECTION,
         [](CommandTest& t, Note* const*) { EXPECT_EQ(t.selected(), (std::set<int>{2})); }},
    };
    for (const MainRow& row : rows) {
        SCOPED_TRACE(row.name);
        shutdown();
        emptyDir();
        start();
        Note* notes[] = {addNote(100, "alpha"), addNote(300, "bravo"), addNote(500, "charlie")};
        // One minimized note gives Hidden and Shown different answers, {2} and {0, 1}.
        WinSetWindowPos(notes[2]->window->frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE | SWP_SHOW);
        // The main window is made active first, so a new note found active afterwards was
        // activated by the command.
        WinSetActiveWindow(HWND_DESKTOP, list()->frame);
        select({0, 1});
        choose(list()->client, row.item);
        row.check(*this, notes);
    }
}

// Clicking a minimized auto-hiding note (its activation) brings it back.
TEST_F(CommandTest, AnAutoHidingNoteRestoresWhenItIsActivated)
{
    Note* a = addNote(400, "alpha");
    choose(a->window->edit, CMD_AUTOHIDE);
    // The new note is active: turning to the main window hides it.
    WinSetActiveWindow(HWND_DESKTOP, list()->frame);
    // Without this the last check would mean nothing, since a note that was never minimized also
    // counts as restored.
    ASSERT_TRUE(minimized(a->window));
    WinSetActiveWindow(HWND_DESKTOP, a->window->frame);
    EXPECT_FALSE(minimized(a->window));
}

// A title bar attached again while its note is not active is not highlighted.
TEST_F(CommandTest, AReattachedTitleBarFollowsItsFramesActivation)
{
    Note* a = addNote(400, "alpha");
    WinSetActiveWindow(HWND_DESKTOP, a->window->frame);
    // The title bar is taken off while its note is active, so a highlight kept from that moment
    // would be wrong when the bar returns.
    choose(a->window->edit, CMD_TITLEBAR);
    WinSetActiveWindow(HWND_DESKTOP, list()->frame);
    // The rest depends on the note being inactive when its bar comes back; choosing from the main
    // window's menu then attaches the bar without activating the note.
    ASSERT_NE(WinQueryActiveWindow(HWND_DESKTOP), a->window->frame);
    select({0});
    choose(list()->client, CMD_TITLEBAR_ON);
    // Looked up only after the command, because while the bar was hidden the frame had none to
    // find.
    HWND titleBar = WinWindowFromID(a->window->frame, FID_TITLEBAR);
    ASSERT_NE(titleBar, NULLHANDLE);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(titleBar, TBM_QUERYHILITE, nullptr, nullptr)));
}

}  // namespace
