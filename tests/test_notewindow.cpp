// Note windows: text access, decorations and their state, through the real
// frames and edit controls.
#include "support/notesfile.h"
#include "support/velkoapp.h"

#include "note/note.h"
#include "note/noteappearance.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// SetUp() already starts the program, so a test can place notes at once. A test that needs its own
// notes file has to call shutdown(), write the file and call start() again, as the minimized-note
// test does.
class NoteWindowTest : public VelkoAppTest {
protected:
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        start();
    }
    // A note with the title bar shown, placed at a known rectangle.
    Note* plainNote(const std::string& text = "") { return placedNote(50, text, true); }
    // Replaces the whole text: the selection runs from 0 to 0x7FFFFFFF, past the end of the text,
    // and the insert goes over it. The changed flag is cleared last, so that the insert does not
    // leave the note looking edited.
    static void setText(Note* note, const std::string& text)
    {
        HWND edit = note->window->edit;
        WinSendMsg(edit, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0x7FFFFFFF));
        WinSendMsg(edit, MLM_INSERT, MPFROMP(text.c_str()), nullptr);
        WinSendMsg(edit, MLM_SETCHANGED, MPFROMSHORT(FALSE), nullptr);
    }
    static SWP pos(HWND hwnd)
    {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return swp;
    }
    // Keeps only x, y, cx and cy, in that order, so that a comparison ignores the flags that SWP
    // also carries.
    static std::vector<LONG> rect(HWND hwnd)
    {
        SWP s = pos(hwnd);
        return {s.x, s.y, s.cx, s.cy};
    }
    std::string switchTitle(HWND frame) const
    {
        for (auto& e : pmauto::switchEntries())
            if (e.hwnd == frame)
                return e.title;
        return "<none>";
    }
};

TEST_F(NoteWindowTest, FirstLineSkipsLeadingLineEndsAndIsCutAt50Bytes)
{
    // The limit counts bytes, but the cut must not split a UTF-8 character. In the last case 49
    // letters leave room for one byte, the next character needs two, so the result stops at 49 and
    // not at 50.
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"", ""},
        {"\n\n\r\n", ""},
        {"plain", "plain"},
        {"\n\nthird\nfourth", "third"},
        {"cr\rline", "cr"},
        {std::string(60, 'a'), std::string(50, 'a')},
        {std::string(49, 'a') + "\xc3\xa4" "tail", std::string(49, 'a')},
    };
    Note* note = plainNote();
    for (const Case& c : cases) {
        setText(note, c.text);
        // Room for 50 bytes and the terminating null.
        char buffer[51];
        EXPECT_EQ(std::string(note->window->firstLine(buffer, sizeof(buffer))), c.expected) << c.text;
    }
}

TEST_F(NoteWindowTest, QueryTextIsTheSameWithWordWrapAndLeavesWrapOn)
{
    // The note is 200 wide, so 500 letters without a space have to be broken by wrapping. Text
    // read back must hold only the line end that was put in, none from the wrapped layout.
    Note* note = plainNote(std::string(500, 'w') + " and\nmore");
    WinSendMsg(note->window->client, WM_COMMAND, MPFROMSHORT(CMD_WORDWRAP), nullptr);
    ASSERT_EQ(note->window->wordWrap, 1);
    EXPECT_EQ(text(note), std::string(500, 'w') + " and\nmore");
    // The control and the wordWrap field are asked separately, since a read that switches wrapping
    // off for a moment could leave either of them wrong.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(note->window->edit, MLM_QUERYWRAP, nullptr, nullptr)), 1u);
    EXPECT_EQ(note->window->wordWrap, 1);
}

TEST_F(NoteWindowTest, SwitchingAScrollBarKeepsEverythingOfTheNote)
{
    // A scroll bar command replaces the edit control with a new one. Text, colours, font, wrapping
    // and changed flag live in the control, so each has to be carried over, and each is given a
    // recognisable value first.
    Note* note = plainNote("keep me\nas I am");
    NoteWindow* w = note->window;
    w->setAppearance(0x00224466, 0x00ABCDEF, "11.Courier");
    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_WORDWRAP), nullptr);
    // Typing sets the changed flag. If the replacement lost it, the edit would no longer be known
    // as one.
    typeInto(note, "!");
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(w->edit, MLM_QUERYCHANGED, nullptr, nullptr)));
    std::string before = text(note);
    // The old handle proves the replacement. It is taken again in each round, because the second
    // command replaces the control that the first one made.
    HWND oldEdit = w->edit;

    for (USHORT cmd : {CMD_VSCROLL, CMD_HSCROLL}) {
        WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(cmd), nullptr);
        EXPECT_FALSE(WinIsWindow(0, oldEdit));
        oldEdit = w->edit;
        EXPECT_EQ(text(note), before);
        ULONG bg = 0, fg = 0;
        char font[64] = "";
        w->queryAppearance(&bg, &fg, font);
        EXPECT_EQ(bg, 0x00224466u);
        EXPECT_EQ(fg, 0x00ABCDEFu);
        EXPECT_STREQ(font, "11.Courier");
        EXPECT_EQ(LONGFROMMR(WinSendMsg(w->edit, MLM_QUERYWRAP, nullptr, nullptr)), 1u);
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(w->edit, MLM_QUERYCHANGED, nullptr, nullptr)));
        // The frame is not resized here, so the new control must be given the client's size as
        // part of the replacement.
        SWP client = pos(w->client), edit = pos(w->edit);
        EXPECT_EQ(edit.cx, client.cx);
        EXPECT_EQ(edit.cy, client.cy);
    }
    EXPECT_EQ(w->verticalScrollBar, 1);
    EXPECT_EQ(w->horizontalScrollBar, 1);
}

TEST_F(NoteWindowTest, HidingTheTitleBarKeepsTheFrameAndGivesItsHeightToTheText)
{
    Note* note = plainNote("x");
    NoteWindow* w = note->window;
    std::vector<LONG> frame = rect(w->frame);
    SWP client = pos(w->client);
    LONG t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);

    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_TITLEBAR), nullptr);
    EXPECT_EQ(w->titleBarHidden, 1);
    EXPECT_EQ(rect(w->frame), frame);
    // With the frame unchanged, the client gains exactly the title bar's height t, and the edit
    // control has to grow along with it.
    EXPECT_EQ(pos(w->client).cy, client.cy + t);
    EXPECT_EQ(pos(w->edit).cy, client.cy + t);
    // Hidden means that the frame no longer has a child with this ID. After the second command the
    // same ID must lead to the window in w->titleBar again.
    EXPECT_EQ(WinWindowFromID(w->frame, FID_TITLEBAR), 0u);

    // Asking again changes nothing.
    w->setTitleBarHidden(TRUE);
    EXPECT_EQ(rect(w->frame), frame);

    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_TITLEBAR), nullptr);
    EXPECT_EQ(rect(w->frame), frame);
    EXPECT_EQ(pos(w->client).cy, client.cy);
    EXPECT_EQ(WinWindowFromID(w->frame, FID_TITLEBAR), w->titleBar);
}

TEST_F(NoteWindowTest, AMaximizedNoteStaysMaximizedWhenItsTitleBarGoes)
{
    Note* note = plainNote("x");
    NoteWindow* w = note->window;
    WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    std::vector<LONG> maximized = rect(w->frame);
    w->setTitleBarHidden(TRUE);
    EXPECT_TRUE(pos(w->frame).fl & SWP_MAXIMIZE);
    EXPECT_EQ(rect(w->frame), maximized);
    // Restoring shows that hiding the bar left the remembered rectangle alone: plainNote() put the
    // frame at 50, 60 with a size of 200 by 150.
    WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(rect(w->frame), (std::vector<LONG>{50, 60, 200, 150}));
}

TEST_F(NoteWindowTest, StateWrittenAndReadBackGivesTheSameWindow)
{
    Note* note = plainNote("state");
    NoteWindow* w = note->window;
    // The colours differ in each of their lower three bytes, and only one of the two scroll bars
    // is switched on below, so values read back in the wrong order show up.
    w->setAppearance(0x00010203, 0x00040506, "9.Helv");
    w->setTitleBarHidden(TRUE);
    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_VSCROLL), nullptr);
    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_WORDWRAP), nullptr);
    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_AUTOHIDE), nullptr);
    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_TASKLIST), nullptr);
    // A value other than 0 or 1 shows that the field is stored as a number and not reduced to a
    // flag.
    w->reservedFlag = 1234;
    WinSetWindowPos(w->frame, NULLHANDLE, 70, 80, 210, 170, SWP_MOVE | SWP_SIZE);

    char* buffer = nullptr;
    size_t size = 0;
    // The stream sets buffer and size when it is flushed or closed, so it has to be closed before
    // they are read. The buffer then belongs to the test, which frees it at the end.
    FILE* out = open_memstream(&buffer, &size);
    ASSERT_TRUE(note->write(out));
    std::fclose(out);

    FILE* in = fmemopen(buffer, size, "rb");
    // The copy is built in the same store while the original still exists, so for a while two
    // notes have the same number. As a local object it is destroyed before the fixture's
    // TearDown() runs.
    Note copy(store(), in, nullptr, 0);
    std::fclose(in);
    ASSERT_TRUE(copy.loadedOk);
    NoteWindow* c = copy.window;
    EXPECT_EQ(copy.number, note->number);
    EXPECT_EQ(c->titleBarHidden, 1);
    EXPECT_EQ(c->verticalScrollBar, 1);
    EXPECT_EQ(c->horizontalScrollBar, 0);
    EXPECT_EQ(c->wordWrap, 1);
    EXPECT_EQ(c->autoHide, 1);
    EXPECT_EQ(c->reservedFlag, 1234);
    EXPECT_EQ(c->taskListEntry, 1);
    // A fresh frame's title bar has no height yet, so the stored height holds.
    EXPECT_EQ(rect(c->frame), (std::vector<LONG>{70, 80, 210, 170}));
    EXPECT_EQ(text(&copy), "state");
    ULONG bg = 0, fg = 0;
    char font[64] = "";
    c->queryAppearance(&bg, &fg, font);
    EXPECT_EQ(bg, 0x00010203u);
    EXPECT_EQ(fg, 0x00040506u);
    EXPECT_STREQ(font, "9.Helv");
    // Filling the control from the stream must not count as an edit.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(c->edit, MLM_QUERYCHANGED, nullptr, nullptr)));
    char title[32];
    WinQueryWindowText(c->frame, sizeof(title), title);
    EXPECT_STREQ(title, ("Note #" + std::to_string(note->number)).c_str());
    // Its task-list entry was made before the note had its window.
    EXPECT_EQ(switchTitle(c->frame), "Note " + std::to_string(note->number));
    std::free(buffer);
}

TEST_F(NoteWindowTest, AMinimizedNoteComesBackMinimizedAndRestoresToItsRectangle)
{
    // The leading :: is needed: the fixture has a plainNote() of its own, which hides the free
    // function of that name.
    AppearanceFields a = ::plainNote(10, 10, 64, 64);
    a.minimized = 1;
    a.xRestore = 300;
    a.yRestore = 200;
    a.cxRestore = 180;
    a.cyRestore = 140;
    // The program is already running and writes the notes file when it ends. The test's file
    // therefore goes in between shutdown() and start(), or it would be overwritten.
    shutdown();
    writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{}).note(3, a, "min").bytes());
    start();
    ASSERT_EQ(store()->count, 1);
    // The note is in slot 0 although its number is 3.
    NoteWindow* w = store()->slots[0]->window;
    EXPECT_TRUE(pos(w->frame).fl & SWP_MINIMIZE);
    WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(rect(w->frame), (std::vector<LONG>{300, 200, 180, 140}));
}

TEST_F(NoteWindowTest, ANewNoteFromAHiddenTitleBarTemplateKeepsTheTemplateHeight)
{
    NoteAppearance a;   // built-in: title bar hidden
    a.swp.cx = 150;
    a.swp.cy = 110;
    // The store holds its template through an owning pointer, so the old object is deleted before
    // a new one takes its place.
    delete store()->defaultAppearance;
    store()->defaultAppearance = new NoteAppearance(a);
    // Two notes are made in a row so that a height change leaking back into the template would
    // show: 110 must hold for both notes and for the template afterwards.
    Note* first = store()->newNote();
    Note* second = store()->newNote();
    EXPECT_EQ(pos(first->window->frame).cy, 110);
    EXPECT_EQ(pos(second->window->frame).cy, 110);
    EXPECT_EQ(store()->defaultAppearance->swp.cy, 110);
    EXPECT_EQ(first->window->titleBarHidden, 1);
    EXPECT_EQ(first->window->autoHide, 0);
    // Starts as "x", so a query that writes nothing cannot pass for an empty title.
    char title[8] = "x";
    WinQueryWindowText(first->window->frame, sizeof(title), title);
    EXPECT_STREQ(title, "");
}

TEST_F(NoteWindowTest, TaskListTitlesFollowTheFirstLineAfterAnActivationChange)
{
    Note* note = plainNote("");
    NoteWindow* w = note->window;
    EXPECT_EQ(switchTitle(w->frame), "<none>");
    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_TASKLIST), nullptr);
    EXPECT_EQ(switchTitle(w->frame), "");
    // Typing alone leaves the title as it was. Only the activation message below brings in the
    // first line, cut from 70 letters to 50, and the list entry follows at the same time.
    typeInto(note, std::string(70, 'q'));
    EXPECT_EQ(switchTitle(w->frame), "");
    WinSendMsg(w->client, WM_ACTIVATE, MPFROMSHORT(FALSE), nullptr);
    EXPECT_EQ(switchTitle(w->frame), std::string(50, 'q'));
    EXPECT_EQ(listEntries(), std::vector<std::string>{std::string(50, 'q')});
    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_TASKLIST), nullptr);
    EXPECT_EQ(switchTitle(w->frame), "<none>");
}

TEST_F(NoteWindowTest, SaveAsDefaultMakesNewNotesLikeThisOne)
{
    Note* note = plainNote("template");
    NoteWindow* w = note->window;
    w->setAppearance(0x00112233, 0x00445566, "8.Helv");
    // The template takes over the minimized state as the flag's own value, SWP_MINIMIZE and not 1,
    // and a note made from it opens minimized.
    WinSetWindowPos(w->frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    WinSendMsg(w->client, WM_COMMAND, MPFROMSHORT(CMD_SAVEASDEFAULT), nullptr);
    EXPECT_EQ(store()->defaultAppearance->minimized, LONG(SWP_MINIMIZE));
    Note* next = store()->newNote();
    EXPECT_TRUE(pos(next->window->frame).fl & SWP_MINIMIZE);
    ULONG bg = 0, fg = 0;
    char font[64] = "";
    next->window->queryAppearance(&bg, &fg, font);
    EXPECT_EQ(bg, 0x00112233u);
    EXPECT_STREQ(font, "8.Helv");
}

TEST_F(NoteWindowTest, CloseFromAnywhereDeletesTheNoteAndTheProgramGoesOn)
{
    Note* a = plainNote("a");
    Note* b = plainNote("b");
    HWND frame = a->window->frame;
    WinSendMsg(frame, WM_CLOSE, nullptr, nullptr);
    // Runs the message queue, so that whatever the close only posts is done before the checks.
    pump();
    EXPECT_FALSE(WinIsWindow(0, frame));
    EXPECT_EQ(store()->count, 1);
    // Deleting a does not move later notes down: b stays in slot 1 while it becomes row 0 of the
    // list box. A slot number is therefore no list position.
    EXPECT_EQ(store()->slots[1], b);
    EXPECT_EQ(WinSendMsg(list()->listBox, LM_QUERYITEMHANDLE, MPFROMSHORT(0), nullptr), static_cast<void*>(b));
    // Presentation Manager's default answer to WM_CLOSE is to post WM_QUIT, which would end the
    // whole program, so a note has to handle the message itself.
    EXPECT_FALSE(pmauto::quitPosted());
}

}  // namespace

namespace {

// Does not start the program in SetUp(), because the test has to write its notes file first.
class AutoHideTest : public VelkoAppTest {};

// Showing and hiding windows moves Qt's activation around by itself; two
// auto-hiding notes must not keep waking each other.
TEST_F(AutoHideTest, AutoHidingNotesSettleAndMinimizeWhenLeft)
{
    AppearanceFields a = ::plainNote(10, 10, 100, 100);
    a.autoHide = 1;
    AppearanceFields b = ::plainNote(300, 10, 100, 100);
    b.autoHide = 1;
    // A damaged tail makes start-up show a box on top of them as well.
    writeFile("velko.not",
              NotesFileBuilder().signature().appearance(AppearanceFields{}).note(1, a, "a").note(2, b, "b").raw("x").bytes());
    start();
    ASSERT_EQ(store()->count, 2);
    NoteWindow* wa = store()->slots[0]->window;
    NoteWindow* wb = store()->slots[1]->window;

    WinSetWindowPos(wa->frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE | SWP_SHOW);
    pump();
    // The edit gives the list something to follow: once this note is left, its entry must read
    // "edited a".
    typeInto(store()->slots[0], "edited ");
    // Activating the second note takes the activation from the first, which is what makes the
    // first minimize. The second must stay open after the queue has run dry.
    WinSetWindowPos(wb->frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE | SWP_SHOW);
    pump();
    SWP swp{};
    WinQueryWindowPos(wa->frame, &swp);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE) << "the note left behind hides itself";
    WinQueryWindowPos(wb->frame, &swp);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ(listEntries().front(), "edited a");
}

}  // namespace
