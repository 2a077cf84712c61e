// Search steps over all notes: the store's search cursor, selection and
// replacement in the notes, the beep at the end, through the real windows.
#include "support/keys.h"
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

#include "find/finddialog.h"
#include "notelist/notelistwindow.h"
#include "platform/dialogs/dialogstate.h"
#include "platform/kernel/wincore.h"
#include "resources/ids.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>

#include <functional>
#include <string>
#include <vector>

namespace {

struct StartingNote {
    std::string text;
    bool minimized = false;
    bool autoHide = false;
};

class FindStepTest : public VelkoAppTest {
protected:
    void startWith(const std::vector<StartingNote>& notes)
    {
        NotesFileBuilder f;
        f.signature().appearance(AppearanceFields{});
        uint16_t number = 0;
        for (const StartingNote& n : notes) {
            AppearanceFields a = plainNote(20 + 30 * number, 300, 200, 120);
            a.minimized = n.minimized;
            a.autoHide = n.autoHide;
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
    std::vector<StartingNote> notes;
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
        if (s.textsAfter.empty()) {
            for (size_t i = 0; i < s.notes.size(); ++i)
                EXPECT_EQ(text(store()->slots[i]), s.notes[i].text);
        }
        shutdown();
        emptyDir();
    }
}

// The note with the match is restored and comes to the top, and the
// activation stays where it was.
TEST_F(FindStepTest, AHiddenNoteWithTheMatchIsRestoredOnTopAndNotActivated)
{
    startWith({{"nothing here"}, {"the Windows note", true}});
    settings("windows", false);
    HWND frame = store()->slots[1]->window->frame;
    WinSetActiveWindow(HWND_DESKTOP, list()->frame);
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    ASSERT_TRUE(swp.fl & SWP_MINIMIZE);
    ASSERT_EQ(store()->findInNotes(1), 1);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), list()->frame);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), frame);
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

// ---- the dialog ---------------------------------------------------------

void typeToFocus(const QString& text)
{
    for (QChar c : text)
        keyToFocus(c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

std::string textOf(HWND dialog, USHORT id)
{
    char buf[256] = {};
    WinQueryWindowText(WinWindowFromID(dialog, id), sizeof(buf), buf);
    return buf;
}

USHORT checkOf(HWND dialog, USHORT id)
{
    return SHORT1FROMMR(WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, nullptr, nullptr));
}

void click(HWND dialog, USHORT id)
{
    auto* b = qobject_cast<QAbstractButton*>(pmcore::widgetOf(WinWindowFromID(dialog, id)));
    ASSERT_NE(b, nullptr);
    b->click();
}

// Counts the times a widget is hidden while it lives.
class HideCounter : public QObject {
public:
    explicit HideCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::Hide;
        return false;
    }
};

bool minimizedNote(Note* note)
{
    SWP swp{};
    WinQueryWindowPos(note->window->frame, &swp);
    return (swp.fl & SWP_MINIMIZE) != 0;
}

BOOL nextEnabled(HWND dialog) { return WinIsWindowEnabled(WinWindowFromID(dialog, IDC_FIND_NEXT)); }

// Gives the focus to a field with its whole text selected, as tabbing to it does.
void focusField(HWND dialog, USHORT id)
{
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, id));
    WinSendDlgItemMsg(dialog, id, EM_SETSEL, MPFROM2SHORT(0, 64), nullptr);
}

class FindDialogTest : public FindStepTest {
protected:
    // "~Find..." from the main menu; drive acts as the user while the dialog
    // runs and must end it. Returns FindDialog::run's result through a
    // direct call when asked, else -1.
    void openFind(const std::function<void(HWND)>& drive)
    {
        pmauto::onDialog([&](const pmauto::DialogSeen& d) {
            EXPECT_EQ(d.id, ID_FINDDIALOG);
            EXPECT_EQ(d.title, "Find");
            drive(d.hwnd);
        });
        WinSendMsg(list()->client, WM_COMMAND, MPFROMSHORT(CMD_SEL_FIND), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        pmauto::onDialog(nullptr);
        EXPECT_EQ(store()->findDialog->hwnd, 0u) << "the dialog is gone once it ends";
    }
};

TEST_F(FindDialogTest, FirstUseShowsTheDefaultsWithTheSearchTextSelected)
{
    startWith({{"a note"}});
    bool ran = false;
    openFind([&](HWND d) {
        ran = true;
        EXPECT_EQ(textOf(d, IDC_FIND_TEXT), "Windows");
        EXPECT_EQ(textOf(d, IDC_FIND_REPLACETEXT), "OS/2 Warp");
        EXPECT_EQ(checkOf(d, IDC_FIND_REPLACE), 0);
        EXPECT_EQ(checkOf(d, IDC_FIND_CASESENSITIVE), 0);
        EXPECT_TRUE(nextEnabled(d));
        EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(d, IDC_FIND_REPLACETEXT)));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(d, IDC_FIND_TEXT));
        auto* field = qobject_cast<QLineEdit*>(pmcore::widgetOf(WinWindowFromID(d, IDC_FIND_TEXT)));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->selectedText(), "Windows");
        // The notes and the main window stay usable: the dialog's owner is
        // the desktop.
        EXPECT_TRUE(WinIsWindowEnabled(list()->frame));
        EXPECT_TRUE(WinIsWindowEnabled(store()->slots[0]->window->frame));
        keyToFocus(Qt::Key_Escape);
    });
    EXPECT_TRUE(ran);
}

// However the dialog ends, what is in its controls is stored, and the
// next opening (and the next start) shows it; the result is 0.
TEST_F(FindDialogTest, TheControlsAreStoredOnCancelEscapeAndClose)
{
    struct Case {
        const char* way;
        std::function<void(HWND)> close;
    };
    const Case cases[] = {
        {"Cancel", [](HWND d) { click(d, DID_CANCEL); }},
        {"Escape", [](HWND) { keyToFocus(Qt::Key_Escape); }},
        {"Close", [](HWND d) { WinSendMsg(d, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        startWith({{"a note"}});
        const std::string typed = std::string("typed before ") + c.way;
        pmauto::onDialog([&](const pmauto::DialogSeen& seen) {
            HWND d = seen.hwnd;
            typeToFocus(QString::fromStdString(typed));
            click(d, IDC_FIND_REPLACE);
            focusField(d, IDC_FIND_REPLACETEXT);
            typeToFocus("with");
            click(d, IDC_FIND_CASESENSITIVE);
            c.close(d);
        });
        EXPECT_EQ(store()->findDialog->run(), 0);
        pmauto::onDialog(nullptr);
        EXPECT_EQ(std::string(g_profile->getString(SET_FIND_TEXT)), typed);
        EXPECT_EQ(std::string(g_profile->getString(SET_FIND_REPLACETEXT)), "with");
        EXPECT_EQ(g_profile->getFlag(SET_FIND_REPLACE), 1);
        EXPECT_EQ(g_profile->getFlag(SET_FIND_CASESENSITIVE), 1);
        restart();
        openFind([&](HWND d) {
            EXPECT_EQ(textOf(d, IDC_FIND_TEXT), typed);
            EXPECT_EQ(textOf(d, IDC_FIND_REPLACETEXT), "with");
            EXPECT_EQ(checkOf(d, IDC_FIND_REPLACE), 1);
            EXPECT_EQ(checkOf(d, IDC_FIND_CASESENSITIVE), 1);
            click(d, DID_CANCEL);
        });
        shutdown();
        emptyDir();
    }
}

// The program ending while the dialog is open (the main menu's "E~xit")
// ends the dialog too, and what was typed is kept.
TEST_F(FindDialogTest, ExitingWhileTheDialogIsOpenKeepsItsControls)
{
    startWith({{"a note"}});
    openFind([&](HWND) {
        typeToFocus("typed, then exit");
        WinSendMsg(list()->client, WM_COMMAND, MPFROMSHORT(CMD_EXIT), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    });
    EXPECT_TRUE(pmauto::quitPosted());
    shutdown();
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Find/Text").toString(), "typed, then exit");
}

TEST_F(FindDialogTest, FieldsTakeSixtyFourCharactersAndNoMore)
{
    startWith({{"a note"}});
    const std::string sixtyFour(64, 'q');
    openFind([&](HWND d) {
        for (USHORT id : {IDC_FIND_TEXT, IDC_FIND_REPLACETEXT}) {
            SCOPED_TRACE(id);
            focusField(d, id);
            typeToFocus(QString::fromStdString(sixtyFour + "z"));
            EXPECT_EQ(textOf(d, id), sixtyFour);
        }
        click(d, DID_CANCEL);
    });
    EXPECT_EQ(std::string(g_profile->getString(SET_FIND_TEXT)), sixtyFour);
    EXPECT_EQ(std::string(g_profile->getString(SET_FIND_REPLACETEXT)), sixtyFour);
    // A stored text of 64 characters comes back whole.
    openFind([&](HWND d) {
        EXPECT_EQ(textOf(d, IDC_FIND_TEXT), sixtyFour);
        click(d, DID_CANCEL);
    });
}

// Enter in either field presses the default button, "Do first": with
// replacing on, each press replaces the first remaining occurrence.
TEST_F(FindDialogTest, EnterRunsDoFirstAgainAndAgain)
{
    startWith({{"ab ab ab"}});
    Note* note = store()->slots[0];
    openFind([&](HWND d) {
        typeToFocus("ab");
        click(d, IDC_FIND_REPLACE);
        focusField(d, IDC_FIND_REPLACETEXT);
        typeToFocus("X");
        const char* after[] = {"X ab ab", "X X ab", "X X X"};
        for (const char* expected : after) {
            keyToFocus(Qt::Key_Return);
            EXPECT_EQ(text(note), expected);
            EXPECT_TRUE(nextEnabled(d));
        }
        EXPECT_TRUE(pmauto::beeps().empty());
        focusField(d, IDC_FIND_TEXT);
        keyToFocus(Qt::Key_Return);
        EXPECT_EQ(pmauto::beeps().size(), 1u);
        EXPECT_FALSE(nextEnabled(d));
        click(d, DID_CANCEL);
    });
    EXPECT_EQ(text(note), "X X X");
}

// A miss disables "Do next"; a found match enables it again; a new opening
// starts with it enabled, and the exhausted cursor beeps at once there.
TEST_F(FindDialogTest, DoNextFollowsTheLastStepAndTheCursorOutlivesTheDialog)
{
    startWith({{"one Windows"}, {"two windows"}});
    openFind([&](HWND d) {
        struct Press {
            USHORT button;
            bool found;
        };
        const Press presses[] = {{IDC_FIND_FIRST, true}, {IDC_FIND_NEXT, true}, {IDC_FIND_NEXT, false},
                                 {IDC_FIND_FIRST, true}, {IDC_FIND_NEXT, true}, {IDC_FIND_NEXT, false}};
        size_t beeps = 0;
        for (const Press& p : presses) {
            click(d, p.button);
            beeps += p.found ? 0 : 1;
            EXPECT_EQ(pmauto::beeps().size(), beeps);
            EXPECT_EQ(nextEnabled(d), p.found ? TRUE : FALSE);
        }
        click(d, DID_CANCEL);
    });
    Note* second = store()->slots[1];
    WinSendMsg(second->window->edit, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    openFind([&](HWND d) {
        EXPECT_TRUE(nextEnabled(d));
        click(d, IDC_FIND_NEXT);
        EXPECT_EQ(pmauto::beeps().size(), 3u);
        EXPECT_FALSE(nextEnabled(d));
        EXPECT_EQ(WinSendMsg(second->window->edit, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL), nullptr), nullptr)
            << "nothing was selected";
        click(d, IDC_FIND_FIRST);
        EXPECT_TRUE(nextEnabled(d));
        EXPECT_EQ(store()->searchSlot, 0);
        click(d, DID_CANCEL);
    });
}

// "Do first" shows the note with the match just behind the dialog, which
// keeps the activation and the keys: the next Enter is "Do first" again,
// never typed over the selected match, with or without replacing.
TEST_F(FindDialogTest, TheDialogKeepsTheKeysWhileTheNoteWithTheMatchLiesJustBehindIt)
{
    struct Case {
        bool replace;
        const char* textAfter;
    };
    for (const Case& c : {Case{false, "the Windows note"}, Case{true, "the OS/2 Warp note"}}) {
        SCOPED_TRACE(c.replace ? "replacing" : "finding");
        startWith({{"other"}, {"the Windows note", true}, {"another"}});
        Note* note = store()->slots[1];
        HWND frame = note->window->frame;
        openFind([&](HWND d) {
            if (c.replace)
                click(d, IDC_FIND_REPLACE);
            focusField(d, IDC_FIND_TEXT);
            for (int press = 0; press < 2; ++press) {
                SCOPED_TRACE(press);
                keyToFocus(Qt::Key_Return);
                EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), d);
                EXPECT_EQ(pmdialog::dialogOf(WinQueryFocus(HWND_DESKTOP)), d) << "the keys stay in the dialog";
                EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), d);
                EXPECT_EQ(WinQueryWindow(d, QW_NEXT), frame) << "the note lies just behind the dialog";
                EXPECT_TRUE(WinIsWindowVisible(frame));
                EXPECT_EQ(text(note), c.textAfter);
            }
            if (!c.replace) {
                EXPECT_EQ(selection(note, MLFQS_MINSEL), 4u);
            }
            click(d, DID_CANCEL);
        });
        shutdown();
        emptyDir();
    }
}

// An auto-hiding note shown for a match hides again as soon as a window
// other than the dialog is activated, or the dialog ends; activated itself,
// it is left to its own auto-hide. A note without auto-hide stays.
TEST_F(FindDialogTest, AnAutoHidingNoteShownForAMatchHidesAgainWhenTheUserTurnsAway)
{
    struct Case {
        const char* name;
        bool autoHide;
        std::function<void(HWND dialog, Note* note)> turn;
        bool hiddenWhileOpen;
        bool hiddenAfter;
    };
    const Case cases[] = {
        {"another note", true,
         [this](HWND, Note*) { WinSetActiveWindow(HWND_DESKTOP, store()->slots[0]->window->frame); },
         true, true},
        {"the main window", true, [this](HWND, Note*) { WinSetActiveWindow(HWND_DESKTOP, list()->frame); },
         true, true},
        {"the dialog ends", true, [](HWND, Note*) {}, false, true},
        {"the note itself, then the dialog again", true,
         [](HWND d, Note* note) {
             HideCounter hides(pmcore::widgetOf(note->window->frame));
             WinSetActiveWindow(HWND_DESKTOP, note->window->frame);
             EXPECT_FALSE(minimizedNote(note)) << "the active note stays";
             EXPECT_EQ(hides.count, 0) << "and does not hide on its way";
             WinSetActiveWindow(HWND_DESKTOP, d);
         },
         true, true},
        {"no auto-hide", false,
         [this](HWND, Note*) { WinSetActiveWindow(HWND_DESKTOP, list()->frame); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({{"other"}, {"the Windows note", true, c.autoHide}});
        Note* note = store()->slots[1];
        openFind([&](HWND d) {
            click(d, IDC_FIND_FIRST);
            ASSERT_FALSE(minimizedNote(note));
            ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), d);
            c.turn(d, note);
            EXPECT_EQ(minimizedNote(note), c.hiddenWhileOpen);
            click(d, DID_CANCEL);
        });
        EXPECT_EQ(minimizedNote(note), c.hiddenAfter);
        shutdown();
        emptyDir();
    }
}

// Letters beyond ASCII match by their case folding, and exactly the matched
// characters are selected.
TEST_F(FindDialogTest, NonAsciiMatchesSelectExactlyTheMatchedCharacters)
{
    startWith({{"Viele Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80 und GR\xC3\x9CSSE!"}});
    auto* edit = qobject_cast<QPlainTextEdit*>(pmcore::widgetOf(store()->slots[0]->window->edit));
    ASSERT_NE(edit, nullptr);
    std::vector<QString> selected;
    openFind([&](HWND d) {
        typeToFocus(QString::fromUtf8("gr\xC3\xBCsse"));
        click(d, IDC_FIND_FIRST);
        selected.push_back(edit->textCursor().selectedText());
        click(d, IDC_FIND_NEXT);
        selected.push_back(edit->textCursor().selectedText());
        click(d, DID_CANCEL);
    });
    EXPECT_EQ(selected, (std::vector<QString>{QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"), "GR\xC3\x9CSSE"}));
    EXPECT_EQ(std::string(g_profile->getString(SET_FIND_TEXT)), "gr\xC3\xBCsse");
}

TEST_F(FindDialogTest, ASecondFindBringsTheOpenDialogToTheFront)
{
    startWith({{"a note"}});
    size_t opened = 0;
    openFind([&](HWND d) {
        opened = pmauto::dialogs().size();
        HWND note = store()->slots[0]->window->frame;
        WinSetWindowPos(note, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
        ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), note);
        WinSendMsg(list()->client, WM_COMMAND, MPFROMSHORT(CMD_SEL_FIND), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        EXPECT_EQ(pmauto::dialogs().size(), opened) << "no second dialog";
        EXPECT_EQ(store()->findDialog->hwnd, d);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), d);
        EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), d);
        click(d, DID_CANCEL);
    });
    EXPECT_GT(opened, 0u);
}

}  // namespace
