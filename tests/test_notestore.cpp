// Numbering, slots, the note list and the main window's close, through the
// real windows.
#include "support/notesfile.h"
#include "support/velkoapp.h"

#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <cstring>

namespace {

// Runs the whole program and works its windows by message, then compares what the store, the list
// box, the profile and velko.not say about the same notes. A case that needs existing notes writes
// velko.not before start(), since the program loads it there. After start(), store() and list()
// give the running objects, and messages go out with WinSendMsg, so their handlers have finished
// when it returns; pump() then runs whatever was posted. Cases about persistence end with a
// restart, or read the profile and the file back.
size_t topLevelWindowCount()
{
    size_t n = 0;
    // Walks the desktop's direct children in z-order, so a note's frame counts once and its child
    // windows do not.
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        ++n;
    return n;
}

class NoteStoreTest : public VelkoAppTest {
protected:
    // The result of newNote() is used unchecked, so call this with room left in the store.
    Note* newNoteWithText(const std::string& t)
    {
        Note* note = store()->newNote();
        typeInto(note, t);
        // The entry follows the text when the note loses activation.
        WinSendMsg(note->window->client, WM_ACTIVATE, MPFROMSHORT(FALSE), nullptr);
        return note;
    }
    void command(USHORT id) { WinSendMsg(list()->client, WM_COMMAND, MPFROMSHORT(id), nullptr); }
    // Compares pointers without following them; -1 means that no slot holds the note.
    LONG slotOf(Note* n) const
    {
        for (LONG i = 0; i < kMaxNotes; ++i)
            if (store()->slots[i] == n)
                return i;
        return -1;
    }
};

TEST_F(NoteStoreTest, NumbersAndSlotsFollowTheSmallestFreeOnes)
{
    start();
    Note* n0 = store()->newNote();
    ASSERT_NE(n0, nullptr);
    EXPECT_EQ(n0->number, 0);
    EXPECT_EQ(slotOf(n0), 0);
    Note* n1 = store()->newNote();
    Note* n2 = store()->newNote();
    EXPECT_EQ(n2->number, 2);
    // Leaves 0 and 2 in use, so the gap at 1 must be filled before 3 is tried, for the number and
    // the slot alike.
    store()->deleteNote(n1);
    Note* again = store()->newNote();
    EXPECT_EQ(again->number, 1);
    EXPECT_EQ(slotOf(again), 1);
    store()->deleteNote(n0);
    store()->deleteNote(n2);
    store()->deleteNote(again);
    EXPECT_EQ(store()->count, 0);
    EXPECT_TRUE(listEntries().empty());
    // With every note gone, numbering starts over at 0 instead of going on from the highest number
    // used.
    EXPECT_EQ(store()->newNote()->number, 0);
}

TEST_F(NoteStoreTest, NumberSixtyFiveThousandFiveHundredThirtyFiveIsKeptAndNeverHandedOut)
{
    AppearanceFields a = plainNote(10, 10, 100, 100);
    writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{}).note(65535, a, "top").bytes());
    start();
    // Stops the test here if the note was not loaded, because the next line goes through slots[0].
    ASSERT_EQ(store()->count, 1);
    EXPECT_EQ(store()->slots[0]->number, 65535);
    // The search starts from the bottom: one past the highest number would be 65536, which no
    // longer fits 16 bits.
    EXPECT_EQ(store()->newNote()->number, 0);
    EXPECT_EQ(store()->nextFreeNumber(), 1);
}

TEST_F(NoteStoreTest, AFullStoreCreatesNothing)
{
    NotesFileBuilder b;
    b.signature().appearance(AppearanceFields{});
    AppearanceFields a = plainNote(10, 10, 60, 40);
    // Numbers 0 to 511 take every place, so the next note has neither a number nor a slot to go
    // to.
    for (int i = 0; i < 512; ++i)
        b.note(uint16_t(i), a, "x");
    writeFile("velko.not", b.bytes());
    start();
    ASSERT_EQ(store()->count, 512);
    // Taken once the 512 notes have their windows, so that a frame left behind by the refused
    // command would show as one more.
    size_t frames = topLevelWindowCount();
    command(CMD_NEWNOTE);
    pump();
    EXPECT_EQ(store()->count, 512);
    EXPECT_EQ(listEntries().size(), 512u);
    EXPECT_EQ(topLevelWindowCount(), frames);
}

TEST_F(NoteStoreTest, EntriesShowTheFirstLineInAdditionOrder)
{
    start();
    // The two empty lines at the front are skipped, and the text after the next line break stays
    // out of the entry.
    Note* a = newNoteWithText("\n\nfirst line\nsecond");
    // 80 characters in one line, to be cut to 50 in the entry.
    Note* b = newNoteWithText(std::string(80, 'w'));
    Note* c = newNoteWithText("same");
    Note* d = newNoteWithText("same");
    EXPECT_EQ(listEntries(), (std::vector<std::string>{"first line", std::string(50, 'w'), "same", "same"}));
    store()->deleteNote(d);
    EXPECT_EQ(listEntries(), (std::vector<std::string>{"first line", std::string(50, 'w'), "same"}));
    // The remaining "same" is c's entry.
    HWND lb = list()->listBox;
    // The texts alone cannot tell which of the two equal entries went; the item handle holds the
    // note's pointer and can.
    EXPECT_EQ(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMSHORT(2), nullptr), static_cast<void*>(c));
    (void)a;
    (void)b;
}

TEST_F(NoteStoreTest, EnterOnAnEntryRestoresAndActivatesItsMinimizedNote)
{
    start();
    Note* note = newNoteWithText("hello");
    // The zeros are ignored: without SWP_MOVE and SWP_SIZE the call changes the minimized state
    // and leaves place and size alone.
    WinSetWindowPos(note->window->frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    SWP swp;
    WinQueryWindowPos(note->window->frame, &swp);
    ASSERT_TRUE(swp.fl & SWP_MINIMIZE);
    HWND lb = list()->listBox;
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    // The notification a list box sends its owner for Enter or a double click, with control id and
    // code packed into the first parameter.
    WinSendMsg(list()->client, WM_CONTROL, MPFROM2SHORT(ID_NOTELIST, LN_ENTER), MPFROMHWND(lb));
    WinQueryWindowPos(note->window->frame, &swp);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), note->window->frame);
    EXPECT_TRUE(pmauto::messageBoxes().empty());
}

TEST_F(NoteStoreTest, EnterOnAnEmptyListShowsTheMissingHandleBox)
{
    start();
    WinSendMsg(list()->client, WM_CONTROL, MPFROM2SHORT(ID_NOTELIST, LN_ENTER), MPFROMHWND(list()->listBox));
    ASSERT_EQ(boxTitles(), std::vector<std::string>{"ERROR"});
    // rfind with position 0 matches at the start of the text or nowhere, so this checks the prefix
    // and leaves the index shown after it open.
    EXPECT_EQ(pmauto::messageBoxes()[0].text.rfind("Missing note handle (Index ", 0), 0u);
}

TEST_F(NoteStoreTest, PlacementColoursAndFontComeBackAfterARestart)
{
    start();
    WinSetWindowPos(list()->frame, NULLHANDLE, 120, 90, 260, 330, SWP_MOVE | SWP_SIZE);
    ULONG bg = 0x00102030, fg = 0x00A0B0C0;
    char font[] = "12.Courier";
    WinSetPresParam(list()->listBox, PP_BACKGROUNDCOLOR, 4, &bg);
    WinSetPresParam(list()->listBox, PP_FOREGROUNDCOLOR, 4, &fg);
    // sizeof counts the terminating null too: 11 bytes for the 10 characters.
    WinSetPresParam(list()->listBox, PP_FONTNAMESIZE, sizeof(font), font);
    restart();
    SWP swp;
    WinQueryWindowPos(list()->frame, &swp);
    EXPECT_EQ(std::vector<LONG>({swp.x, swp.y, swp.cx, swp.cy}), std::vector<LONG>({120, 90, 260, 330}));
    ULONG got = 0, id = 0;
    WinQueryPresParam(list()->listBox, PP_BACKGROUNDCOLOR, 0, &id, 4, &got, 0);
    EXPECT_EQ(got, bg);
    // got still holds the background here; if this query stored nothing, the comparison with fg
    // would fail, as the two colours differ.
    WinQueryPresParam(list()->listBox, PP_FOREGROUNDCOLOR, 0, &id, 4, &got, 0);
    EXPECT_EQ(got, fg);
    char gotFont[32] = "";
    WinQueryPresParam(list()->listBox, PP_FONTNAMESIZE, 0, &id, sizeof(gotFont), gotFont, 0);
    EXPECT_STREQ(gotFont, "12.Courier");
}

TEST_F(NoteStoreTest, DefaultPlacementAndTheListFillingTheClient)
{
    start();
    SWP swp;
    WinQueryWindowPos(list()->frame, &swp);
    EXPECT_EQ(std::vector<LONG>({swp.x, swp.y, swp.cx, swp.cy}), std::vector<LONG>({1, 1, 100, 200}));
    // SWP_SIZE alone, so the position arguments are ignored.
    WinSetWindowPos(list()->frame, NULLHANDLE, 0, 0, 300, 400, SWP_SIZE);
    SWP client, box;
    WinQueryWindowPos(list()->client, &client);
    WinQueryWindowPos(list()->listBox, &box);
    // Measured against the client, not the frame, whose 300 by 400 include the borders and the
    // title bar.
    EXPECT_EQ(box.cx, client.cx);
    EXPECT_EQ(box.cy, client.cy);
    char title[16];
    WinQueryWindowText(list()->frame, sizeof(title), title);
    EXPECT_STREQ(title, "Velko");
}

TEST_F(NoteStoreTest, SaveApplicationSavesAndGoesOn)
{
    start();
    newNoteWithText("kept by the session");
    WinSetWindowPos(list()->frame, NULLHANDLE, 33, 44, 210, 220, SWP_MOVE | SWP_SIZE);
    WinSendMsg(list()->frame, WM_SAVEAPPLICATION, nullptr, nullptr);
    pump();
    // Saving for the session must not start the shutdown that WM_CLOSE does.
    EXPECT_FALSE(pmauto::quitPosted());
    EXPECT_NE(readFile("velko.not").indexOf("kept by the session"), -1);
    // Reads the settings held in memory while the program still runs.
    auto* wd = static_cast<const WindowData*>(g_profile->getData(SET_NOTELIST_WD, nullptr));
    EXPECT_EQ(wd->swp.x, 33);
    EXPECT_EQ(wd->swp.cx, 210);
    // The program goes on; a second save by Exit writes again.
    newNoteWithText("after");
    exitApp();
    EXPECT_NE(readFile("velko.not").indexOf("after"), -1);
}

TEST_F(NoteStoreTest, ClosingStoresListStateThenFrameStateThenWritesTheNotes)
{
    start();
    newNoteWithText("closing");
    ULONG fg = 0x00ABCDEF;
    WinSetPresParam(list()->listBox, PP_FOREGROUNDCOLOR, 4, &fg);
    WinSetWindowPos(list()->frame, NULLHANDLE, 5, 6, 150, 160, SWP_MOVE | SWP_SIZE);
    // The system menu's Close (and the window manager's) reach the client as WM_CLOSE.
    WinSendMsg(list()->frame, WM_CLOSE, nullptr, nullptr);
    pump();
    EXPECT_TRUE(pmauto::quitPosted());
    // The list's colours and the frame's placement are stored under separate keys, so each is
    // looked up on its own.
    auto* wd2 = static_cast<const WindowData*>(g_profile->getData(SET_NOTELIST_WD2, nullptr));
    auto* wd = static_cast<const WindowData*>(g_profile->getData(SET_NOTELIST_WD, nullptr));
    EXPECT_EQ(wd2->foregroundColor, 0x00ABCDEFu);
    EXPECT_EQ(wd->swp.x, 5);
    EXPECT_EQ(wd->swp.cy, 160);
    EXPECT_NE(readFile("velko.not").indexOf("closing"), -1);
    shutdown();
    // And the settings reach the profile file at shutdown.
    start();
    // The position can come from nowhere but the stored settings now, since this is a new run with
    // a new frame.
    SWP swp;
    WinQueryWindowPos(list()->frame, &swp);
    EXPECT_EQ(swp.x, 5);
    EXPECT_EQ(store()->count, 1);
}

}  // namespace
