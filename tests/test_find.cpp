// Search steps over all notes: the store's search cursor, selection and
// replacement in the notes, the beep at the end, through the real windows.
#include "support/notesfile.h"
#include "support/velkoapp.h"

#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "store/notestore.h"

#include <string>
#include <vector>

namespace {

struct NoteSpec {
    std::string text;
    bool minimized = false;
};

class FindStepTest : public VelkoAppTest {
protected:
    void startWith(const std::vector<NoteSpec>& notes)
    {
        NotesFileBuilder f;
        f.signature().appearance(AppearanceFields{});
        uint16_t number = 0;
        for (const NoteSpec& n : notes) {
            AppearanceFields a = plainNote(20 + 30 * number, 300, 200, 120);
            a.minimized = n.minimized;
            f.note(number++, a, QByteArray::fromStdString(n.text));
        }
        writeFile("velko.not", f.bytes());
        start();
        pmauto::clearBeeps();
    }

    static void settings(const char* text, bool caseSensitive, bool replace = false, const char* replacement = "")
    {
        g_profile->setString(SET_FIND_TEXT, text);
        g_profile->setFlag(SET_FIND_CASESENSITIVE, caseSensitive);
        g_profile->setFlag(SET_FIND_REPLACE, replace);
        g_profile->setString(SET_FIND_REPLACETEXT, replacement);
    }

    static ULONG selection(Note* note, USHORT which)
    {
        return LONGFROMMR(WinSendMsg(note->window->edit, MLM_QUERYSEL, MPFROMSHORT(which), nullptr));
    }

    void setNoteText(Note* note, const std::string& t)
    {
        WinSendMsg(note->window->edit, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0x7FFFFFFF));
        WinSendMsg(note->window->edit, MLM_INSERT, MPFROMP(t.c_str()), nullptr);
    }
};

// One press of "Do first" (first) or "Do next", and what it must give: the
// result, the slot of the note with the match and the match selected there;
// a miss beeps once.
struct Step {
    int first;
    int result;
    int slot;
    LONG from, to;
};

struct Script {
    const char* name;
    std::vector<NoteSpec> notes;
    const char* find;
    bool caseSensitive;
    bool replace;
    const char* replacement;
    std::vector<Step> steps;
    std::vector<std::string> textsAfter;   // empty: unchanged
};

TEST_F(FindStepTest, StepsFollowTheCursorThroughAllNotes)
{
    const Script scripts[] = {
        {"no notes", {}, "Windows", false, false, "", {{1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, {}},
        {"two matches in a note, then the next note",
         {{"x ab ab"}, {"no"}, {"ab"}},
         "ab", true, false, "",
         {{1, 1, 0, 2, 4}, {0, 1, 0, 5, 7}, {0, 1, 2, 0, 2}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 0, 2, 4}},
         {}},
        {"overlapping matches", {{"aaa"}}, "aa", true, false, "", {{1, 1, 0, 0, 2}, {0, 1, 0, 1, 3}, {0, 0, 0, 0, 0}}, {}},
        {"a replacement holding the text is found again",
         {{"ab"}, {"ab"}},
         "ab", true, true, "xab",
         {{1, 1, 0, 3, 3}, {0, 1, 0, 4, 4}, {0, 1, 0, 5, 5}},
         {"xxxab", "ab"}},
        {"Enter on Do first replaces the first remaining one",
         {{"ab ab"}},
         "ab", true, true, "c",
         {{1, 1, 0, 1, 1}, {1, 1, 0, 3, 3}, {1, 0, 0, 0, 0}},
         {"c c"}},
        {"case off finds capitals", {{"WINDOWS and windows"}}, "windows", false, false, "", {{1, 1, 0, 0, 7}}, {}},
        {"case on does not", {{"WINDOWS and windows"}}, "Windows", true, false, "", {{1, 0, 0, 0, 0}}, {}},
        {"letters beyond ASCII fold", {{"Gr\xC3\xBC\xC3\x9F" "e, GR\xC3\x9CSSE"}}, "gr\xC3\xBCsse", false, false, "",
         {{1, 1, 0, 0, 5}, {0, 1, 0, 7, 13}, {0, 0, 0, 0, 0}}, {}},
        {"an empty search text matches nothing", {{"text"}}, "", false, false, "", {{1, 0, 0, 0, 0}}, {}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        startWith(s.notes);
        settings(s.find, s.caseSensitive, s.replace, s.replacement);
        size_t beeps = 0;
        for (size_t i = 0; i < s.steps.size(); ++i) {
            const Step& st = s.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(store()->findInNotes(st.first), st.result);
            if (st.result) {
                EXPECT_EQ(store()->searchSlot, st.slot);
                Note* note = store()->slots[st.slot];
                ASSERT_NE(note, nullptr);
                EXPECT_EQ(selection(note, MLFQS_MINSEL), static_cast<ULONG>(st.from));
                EXPECT_EQ(selection(note, MLFQS_MAXSEL), static_cast<ULONG>(st.to));
            } else {
                ++beeps;
                EXPECT_EQ(store()->searchSlot, kMaxNotes);
                EXPECT_EQ(store()->searchPosition, 0);
            }
            ASSERT_EQ(pmauto::beeps().size(), beeps);
        }
        for (const pmauto::BeepSeen& b : pmauto::beeps()) {
            EXPECT_EQ(b.frequency, 1000u);
            EXPECT_EQ(b.duration, 10u);
        }
        for (size_t i = 0; i < s.textsAfter.size(); ++i)
            EXPECT_EQ(text(store()->slots[i]), s.textsAfter[i]);
        if (s.textsAfter.empty())
            for (size_t i = 0; i < s.notes.size(); ++i)
                EXPECT_EQ(text(store()->slots[i]), s.notes[i].text);
        shutdown();
        emptyDir();
    }
}

TEST_F(FindStepTest, AHiddenNoteWithTheMatchIsRestoredAndActivated)
{
    startWith({{"nothing here"}, {"the Windows note", true}});
    settings("windows", false);
    HWND frame = store()->slots[1]->window->frame;
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    ASSERT_TRUE(swp.fl & SWP_MINIMIZE);
    ASSERT_EQ(store()->findInNotes(1), 1);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    pump();
    WinQueryWindowPos(frame, &swp);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_EQ(selection(store()->slots[1], MLFQS_MINSEL), 4u);
}

// The order is the slots' order, and the cursor survives the notes'
// changes: deleted notes are skipped, a new note in a freed lower slot is
// searched before later ones, a position beyond an edited note's end
// moves on to the next note.
TEST_F(FindStepTest, TheCursorFollowsSlotsThroughDeletionsNewNotesAndEdits)
{
    startWith({{"m0 m0"}, {"m1"}, {"m2"}, {"m3"}});
    settings("m", true);
    Note* n0 = store()->slots[0];
    Note* n2 = store()->slots[2];
    Note* n3 = store()->slots[3];
    ASSERT_EQ(store()->findInNotes(1), 1);
    store()->deleteNote(store()->slots[1]);
    Note* fresh = store()->newNote();
    ASSERT_EQ(store()->slots[1], fresh);
    setNoteText(fresh, "new m");
    setNoteText(n0, "m");
    ASSERT_EQ(store()->findInNotes(0), 1);
    EXPECT_EQ(store()->searchSlot, 1) << "position 1 is past the edited note's only match";
    EXPECT_EQ(selection(fresh, MLFQS_MINSEL), 4u);

    // The note at the cursor goes away: the next step starts at the next
    // note's beginning.
    store()->deleteNote(fresh);
    ASSERT_EQ(store()->findInNotes(0), 1);
    EXPECT_EQ(store()->slots[store()->searchSlot], n2);
    EXPECT_EQ(selection(n2, MLFQS_MINSEL), 0u);

    // The note at the cursor, edited shorter than the cursor's position,
    // finds nothing more.
    setNoteText(n2, "");
    ASSERT_EQ(store()->findInNotes(0), 1);
    EXPECT_EQ(store()->slots[store()->searchSlot], n3);
    EXPECT_TRUE(pmauto::beeps().empty());
}

}  // namespace
