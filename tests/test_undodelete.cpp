// Deleted notes come back: every way of deleting keeps the note in the file
// of deleted notes in the state directory, and Ctrl+Z in the main window
// brings the latest deletion back whole, also after a restart; that file is
// pruned only after 30 days and survives damage as the notes file does.
#include "platform/pmfile.h"
#include "support/deletednotesfile.h"
#include "support/filesizelimit.h"
#include "support/notesfile.h"
#include "support/velkoapp.h"

#include "note/note.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/kernel/wincore.h"
#include "platform/pm.h"
#include "platform/pmstate.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <ctime>
#include <functional>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a user sees of a note, and what its record holds.
struct NoteView {
    USHORT number = 0;
    std::string title, text, font;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool minimized = false;
    ULONG background = 0, foreground = 0;
    LONG titleBarHidden = 0, verticalScrollBar = 0, horizontalScrollBar = 0, wordWrap = 0, autoHide = 0,
         taskListEntry = 0;
    // Taken from the real switch list, while taskListEntry is the note's own switch. Comparing
    // both catches a note that comes back with the switch set but without its entry.
    bool inTaskList = false;
    // The defaulted comparison takes in each field, so a field added here is compared at once.
    // Fill it in view() too, and print it below, or a failure will show two notes that look alike.
    bool operator==(const NoteView&) const = default;
};

std::ostream& operator<<(std::ostream& os, const NoteView& v)
{
    // Only the colours are in hex; std::dec has to come back before the switches, as the stream
    // keeps its base.
    return os << "#" << v.number << " \"" << v.title << "\" text \"" << v.text << "\" at " << v.x << "," << v.y
              << " " << v.cx << "x" << v.cy << (v.minimized ? " minimized" : "") << " colours " << std::hex
              << v.background << "/" << v.foreground << std::dec << " font \"" << v.font << "\" switches "
              << v.titleBarHidden << v.verticalScrollBar << v.horizontalScrollBar << v.wordWrap << v.autoHide
              << v.taskListEntry << (v.inTaskList ? " in the task list" : "");
}

int64_t now() { return int64_t(std::time(nullptr)); }
constexpr int64_t kDay = 24 * 60 * 60;

class UndoDeleteTest : public VelkoAppTest {
protected:
    void TearDown() override
    {
        // The menu handler is set through a free function and would outlive the fixture, so it is
        // taken away before the application is torn down.
        pmauto::onPopupMenu(nullptr);
        VelkoAppTest::TearDown();
    }

    // Note i's own rectangle, colours, font and switches, all different.
    static AppearanceFields look(int i)
    {
        // Each value is derived from i, so a note that came back with another's appearance is
        // noticed. look(1) passes 190, 90, 130 and 95 here and has background 0x00213141,
        // foreground 0x00FFDD00 and font "9.Helv".
        AppearanceFields a = plainNote(40 + 150 * i, 60 + 30 * i, 120 + 10 * i, 90 + 5 * i);
        a.backgroundColor = 0x00102030u + 0x111111u * uint32_t(i);
        a.foregroundColor = 0x00FFEE00u - 0x001100u * uint32_t(i);
        a.font = std::to_string(8 + i) + ".Helv";
        a.titleBarHidden = i % 2;
        a.verticalScrollBar = (i + 1) % 2;
        a.horizontalScrollBar = i % 2;
        a.wordWrap = (i + 1) % 2;
        a.autoHide = i == 1;
        // Of the four looks only look(2) has a task-list entry, which is why the test of the ways
        // of deleting uses note two.
        a.taskListEntry = i == 2;
        return a;
    }
    static QByteArray notesFile(int count, const std::function<QByteArray(int)>& text)
    {
        // The looks repeat every four notes, so record i equals noteRecord(i, look(i % 4),
        // text(i)). The tests rely on this when they search a saved file for the exact bytes of a
        // note.
        NotesFileBuilder b;
        b.signature().appearance(AppearanceFields{});
        for (int i = 0; i < count; ++i)
            b.note(uint16_t(i), look(i % 4), text(i));
        return b.bytes();
    }
    // Notes 0 to 3, "zero" to "three".
    void startWithFourNotes()
    {
        static const char* const names[] = {"zero", "one", "two", "three"};
        // The file has to be there before start(), which loads it. An ASSERT that fails in here
        // leaves this helper, not the test that called it.
        writeFile("velko.not", notesFile(4, [](int i) { return QByteArray(names[i]); }));
        start();
        ASSERT_EQ(store()->count, 4);
    }

    Note* byText(const std::string& t) const
    {
        // Slots can be null after a deletion. The first match in slot order wins, so the tests
        // give live notes distinct texts. Look a note up again after a deletion, an undo or a
        // restart: the earlier pointer belongs to the note that went away.
        for (Note* n : store()->slots)
            if (n && text(n) == t)
                return n;
        return nullptr;
    }
    NoteView view(Note* n) const
    {
        NoteView v;
        // Apart from number and text, the values are asked of the live window and not of the
        // stored record, so two equal views mean that the window itself was rebuilt as it was. The
        // note must have a window.
        NoteWindow* w = n->window;
        v.number = n->number;
        char title[64] = {};
        WinQueryWindowText(w->frame, sizeof(title), title);
        v.title = title;
        v.text = text(n);
        SWP swp{};
        WinQueryWindowPos(w->frame, &swp);
        v.x = swp.x;
        v.y = swp.y;
        v.cx = swp.cx;
        v.cy = swp.cy;
        v.minimized = swp.fl & SWP_MINIMIZE;
        char font[64] = {};
        w->queryAppearance(&v.background, &v.foreground, font);
        v.font = font;
        v.titleBarHidden = w->titleBarHidden;
        v.verticalScrollBar = w->verticalScrollBar;
        v.horizontalScrollBar = w->horizontalScrollBar;
        v.wordWrap = w->wordWrap;
        v.autoHide = w->autoHide;
        v.taskListEntry = w->taskListEntry;
        // The entry is matched by the frame's handle, not by its title, which a different note
        // could share.
        for (const auto& e : pmauto::switchEntries())
            v.inTaskList = v.inTaskList || e.hwnd == w->frame;
        return v;
    }
    std::vector<std::string> texts() const
    {
        // The texts come in slot order, not in the order the notes came back, so comparing them
        // also checks where a restored note was put. Empty slots leave no gap in the result.
        std::vector<std::string> t;
        for (Note* n : store()->slots)
            if (n)
                t.push_back(text(n));
        return t;
    }

    // The main window's Ctrl+Z, through the shortcut its frame carries.
    void ctrlZ()
    {
        QAction* undo = undoAction(list()->frame);
        ASSERT_NE(undo, nullptr) << "the main window has no Ctrl+Z";
        // trigger() runs the action directly, so the result does not hang on which window has the
        // keyboard focus. pump() then lets the work it posted finish before the test looks.
        undo->trigger();
        pump();
    }
    static QAction* undoAction(HWND frame)
    {
        // Looks at the actions of the frame's own widget, not at those of its children. Null is an
        // answer too: ctrlZ() fails on it, while the test of note windows expects it.
        QWidget* w = pmcore::widgetOf(frame);
        if (!w)
            return nullptr;
        for (QAction* a : w->actions())
            if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Z))
                return a;
        return nullptr;
    }

    // The user's ways of deleting notes.
    void chooseFromMenu(HWND window, USHORT item)
    {
        // The handler has to be in place before the message that opens the menu, since it makes
        // the choice in the user's stead. It gives the same item for whatever menu comes up, so it
        // is removed again after the pump.
        pmauto::onPopupMenu([item](const pmauto::PopupMenuSeen&) { return item; });
        WinSendMsg(window, WM_CONTEXTMENU, MPFROM2SHORT(10, 10), MPFROM2SHORT(0, 1));
        pump();
        pmauto::onPopupMenu(nullptr);
    }
    void closeAndDelete(Note* n) { chooseFromMenu(n->window->client, CMD_CLOSEDELETE); }
    // Alt+F4, the window manager's close button: the desktop's close request.
    void closeRequest(Note* n)
    {
        // The widget is closed through Qt rather than by a menu command, so the deletion takes the
        // path of a close event. The pointer n is not to be used after this.
        QWidget* w = pmcore::widgetOf(n->window->frame);
        ASSERT_NE(w, nullptr);
        w->close();
        pump();
    }
    void closeSelected(const std::set<Note*>& notes)
    {
        // The item handles of the list box are the Note pointers, which ties a list entry to its
        // note without comparing titles.
        HWND lb = list()->listBox;
        LONG n = LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, nullptr, nullptr));
        for (LONG i = 0; i < n; ++i) {
            auto* note = static_cast<Note*>(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMSHORT(USHORT(i)), nullptr));
            // Items not asked for are deselected explicitly, so a selection left from before
            // cannot add a note to the deletion.
            WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(USHORT(i)), MPFROMSHORT(notes.count(note) ? TRUE : FALSE));
        }
        // One command for the whole selection: that is what makes it a single deletion with
        // several records, and a single Ctrl+Z.
        chooseFromMenu(list()->client, CMD_SEL_CLOSEDELETE);
    }

    QByteArray deletedFile() const
    {
        // A file that is missing or cannot be opened reads as no bytes, the same as an empty one.
        QFile f(QString::fromStdString(deletedNotesPath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeDeletedFile(const QByteArray& bytes) const
    {
        QString p = QString::fromStdString(deletedNotesPath());
        // The state directory need not exist before the application has written to it. Call this
        // before start(), so that the bytes are there when the application loads its files.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(p).path()));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    std::vector<DeletionBytes> deletions() const
    {
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. The
        // deletions come in the file's order, so the latest one is at the back.
        bool whole = false;
        auto d = readDeletions(deletedFile(), &whole);
        EXPECT_TRUE(whole) << "the file of deleted notes is not whole";
        return d;
    }
    // For tests that run several cases in one fixture: without it, Ctrl+Z in one case could bring
    // back a deletion of the case before. Shut the application down first.
    void emptyStateDir() const { QDir(stateDir_.path() + "/velko").removeRecursively(); }
    std::string boxesSeen() const
    {
        // Title and text of the boxes recorded so far, one per line. An empty string means there
        // was none, and the same string serves as the message when a check fails.
        std::string all;
        for (auto& b : pmauto::messageBoxes())
            all += b.title + ": " + b.text + "\n";
        return all;
    }
    QStringList stateFiles(const QString& pattern) const
    {
        // Hidden and System make the listing include dot files and entries that are not regular
        // files, so a leftover of either kind is not missed.
        return QDir(stateDir_.path() + "/velko").entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }
};

// ---- every way of deleting -------------------------------------------------

struct Route {
    const char* name;
    // Takes the base fixture by reference; the lambdas cast it down to UndoRoutes, which holds
    // because the test that passes *this derives from that class.
    std::function<void(UndoDeleteTest&, Note*)> remove;
};

// The using declarations make the protected helpers public. The lambdas call them through an
// UndoRoutes reference, and protected access would not allow that from the class the test macro
// derives.
class UndoRoutes : public UndoDeleteTest {
public:
    using UndoDeleteTest::closeAndDelete;
    using UndoDeleteTest::closeRequest;
    using UndoDeleteTest::closeSelected;
};

TEST_F(UndoRoutes, EveryWayOfDeletingComesBackWithCtrlZ)
{
    const Route routes[] = {
        {"~Close & delete in the note's menu", [](UndoDeleteTest& t, Note* n) { static_cast<UndoRoutes&>(t).closeAndDelete(n); }},
        {"the desktop's close request (Alt+F4)", [](UndoDeleteTest& t, Note* n) { static_cast<UndoRoutes&>(t).closeRequest(n); }},
        {"For selected, Close & delete", [](UndoDeleteTest& t, Note* n) { static_cast<UndoRoutes&>(t).closeSelected({n}); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // Each way of deleting starts from nothing. The application goes down before the
        // directories are emptied, so its last writes cannot land in the fresh ones.
        if (running_)
            shutdown();
        emptyDir();
        emptyStateDir();
        startWithFourNotes();
        // Note two has a hidden title bar off, a task-list entry, its own
        // colours, font and place.
        ASSERT_TRUE(store()->saveAll());
        // Read after a save, so these are bytes the store wrote itself and can be compared with
        // what it writes after the undo.
        const QByteArray before = readFile("velko.not");
        Note* two = byText("two");
        ASSERT_NE(two, nullptr);
        // A copy of the values, since the note and its window are gone by the time of the
        // comparison.
        const NoteView seen = view(two);
        EXPECT_TRUE(seen.inTaskList);

        route.remove(*this, two);
        ASSERT_EQ(byText("two"), nullptr);
        EXPECT_EQ(store()->count, 3);
        EXPECT_EQ(listEntries().size(), 3u);

        ctrlZ();
        Note* back = byText("two");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(view(back), seen);
        EXPECT_EQ(store()->count, 4);
        EXPECT_EQ(listEntries().size(), 4u);
        // Saved at once, and byte for byte the file from before: the note
        // went back to its own slot.
        EXPECT_EQ(readFile("velko.not"), before) << firstDifference(readFile("velko.not"), before);
        EXPECT_TRUE(boxesSeen().empty()) << boxesSeen();
    }
}

// The record kept is the note's record in the notes file, every byte, and
// it lives in the state directory, not beside the notes.
TEST_F(UndoDeleteTest, TheKeptRecordIsTheNotesRecordInTheStateDirectory)
{
    startWithFourNotes();
    ASSERT_TRUE(store()->saveAll());
    const QByteArray notes = readFile("velko.not");
    // Built from the same fields as the input, not taken from the application. Finding it in the
    // saved notes file first makes the later comparison with the kept record meaningful.
    const QByteArray record = noteRecord(1, look(1), "one");
    ASSERT_TRUE(notes.contains(record));
    // The two clock readings bracket the deletion and the save. Times are whole seconds, so both
    // bounds are inclusive.
    const int64_t before = now();
    closeRequest(byText("one"));
    ASSERT_TRUE(store()->saveAll());
    const int64_t after = now();

    auto d = deletions();
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].records.size(), 1u);
    EXPECT_EQ(d[0].records[0], record) << firstDifference(d[0].records[0], record);
    EXPECT_EQ(d[0].slots, std::vector<uint16_t>({1}));
    EXPECT_GE(d[0].time, before);
    EXPECT_LE(d[0].time, after);
    EXPECT_FALSE(readFile("velko.not").contains("one"));

    const QString path = QString::fromStdString(deletedNotesPath());
    EXPECT_TRUE(path.startsWith(stateDir_.path() + "/velko/")) << path.toStdString();
    pmfile::finishDirectorySyncs();   // the replaced version is removed on the file thread
    const QStringList here = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The exact listing, hidden entries included, also rules out a temporary file or a replaced
    // version left beside the notes.
    EXPECT_EQ(here, QStringList({"velko.ini", "velko.not"})) << here.join(", ").toStdString();
}

// Before the notes file loses a note, the file of deleted notes has it.
TEST_F(UndoDeleteTest, TheDeletedNotesAreWrittenBeforeTheNotesFile)
{
    startWithFourNotes();
    closeAndDelete(byText("zero"));
    ASSERT_TRUE(store()->saveAll());
    struct stat kept {}, notes {};
    ASSERT_EQ(stat(deletedNotesPath().c_str(), &kept), 0);
    ASSERT_EQ(stat("velko.not", &notes), 0);
    // Seconds and nanoseconds joined in one number; today's times come to about 1.8e18, well
    // inside int64_t. The comparison allows equality because two writes close together can get the
    // same time stamp.
    const auto ns = [](const struct stat& s) { return int64_t(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec; };
    EXPECT_LE(ns(kept), ns(notes));
    EXPECT_EQ(deletions().size(), 1u);
}

// The autosave keeps a deletion too, even where the notes file would come
// out as it was (the note deleted was the last one in it).
TEST_F(UndoDeleteTest, TheAutosaveKeepsADeletion)
{
    startWithFourNotes();
    ASSERT_TRUE(store()->saveAll());
    closeRequest(byText("three"));
    store()->autosave();
    auto d = deletions();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].records[0], noteRecord(3, look(3), "three"));
    EXPECT_FALSE(readFile("velko.not").contains("three"));
    // Brought back, it leaves that file at the next autosave.
    ctrlZ();
    // A new deletion after the undo gives the autosave something to write. A single entry in the
    // file then shows both things: "zero" went in and "three" came out.
    closeAndDelete(byText("zero"));
    store()->autosave();
    d = deletions();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].records[0], noteRecord(0, look(0), "zero"));
}

TEST_F(UndoDeleteTest, OnlyTheMainWindowHasCtrlZ)
{
    startWithFourNotes();
    EXPECT_NE(undoAction(list()->frame), nullptr);
    // In a note Ctrl+Z stays the edit control's own.
    EXPECT_EQ(undoAction(byText("zero")->window->frame), nullptr);
}

TEST_F(UndoDeleteTest, CtrlZAgainBringsBackTheDeletionBefore)
{
    startWithFourNotes();
    closeAndDelete(byText("one"));
    closeRequest(byText("three"));
    closeAndDelete(byText("zero"));
    // The deletions were one, three, zero, so the undos bring back zero, three, one. Each goes to
    // its old slot, which is why "three" lands after "two" and "one" before it.
    EXPECT_EQ(texts(), std::vector<std::string>({"two"}));
    ctrlZ();
    EXPECT_EQ(texts(), std::vector<std::string>({"zero", "two"}));
    ctrlZ();
    EXPECT_EQ(texts(), std::vector<std::string>({"zero", "two", "three"}));
    ctrlZ();
    EXPECT_EQ(texts(), std::vector<std::string>({"zero", "one", "two", "three"}));
    // Nothing left: a beep, nothing else.
    pmauto::clearBeeps();
    ctrlZ();
    EXPECT_EQ(store()->count, 4);
    EXPECT_EQ(pmauto::beeps().size(), 1u);
    EXPECT_TRUE(boxesSeen().empty()) << boxesSeen();
    // What came back left the file of deleted notes.
    EXPECT_TRUE(deletions().empty());
}

TEST_F(UndoDeleteTest, ForSelectedClosingIsOneDeletionThatComesBackWhole)
{
    startWithFourNotes();
    closeAndDelete(byText("two"));
    closeSelected({byText("zero"), byText("one"), byText("three")});
    EXPECT_EQ(store()->count, 0);
    ASSERT_TRUE(store()->saveAll());
    auto d = deletions();
    // Two deletions of one and three records, oldest first. The first Ctrl+Z therefore brings
    // three notes back together, and "two" stays away until the second.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].records.size(), 1u);
    EXPECT_EQ(d[1].records.size(), 3u);

    ctrlZ();
    EXPECT_EQ(texts(), std::vector<std::string>({"zero", "one", "three"}));
    EXPECT_EQ(listEntries(), std::vector<std::string>({"zero", "one", "three"}));
    ctrlZ();
    EXPECT_EQ(texts(), std::vector<std::string>({"zero", "one", "two", "three"}));
}

TEST_F(UndoDeleteTest, ItWorksAfterARestart)
{
    startWithFourNotes();
    const NoteView one = view(byText("one"));
    closeRequest(byText("one"));
    closeSelected({byText("zero"), byText("three")});
    // The restart drops what was held in memory, so from here on the undo lives on what the file
    // of deleted notes holds.
    restart();
    EXPECT_EQ(texts(), std::vector<std::string>({"two"}));
    // "two" is in slot 0 now, which "zero" had; "three" gets its own.
    ctrlZ();
    EXPECT_EQ(texts(), std::vector<std::string>({"two", "zero", "three"}));
    // A free slot is used again by the very same index: the texts alone would not tell slot 3 from
    // slot 2.
    EXPECT_EQ(store()->slots[3], byText("three"));
    restart();
    ctrlZ();
    ASSERT_NE(byText("one"), nullptr);
    // NoteView holds no slot, so this comparison holds wherever the note was put. It does hold the
    // number, and 1 was still free.
    EXPECT_EQ(view(byText("one")), one);
    exitApp();
    const QByteArray saved = readFile("velko.not");
    for (const char* t : {"zero", "one", "two", "three"})
        EXPECT_TRUE(saved.contains(t)) << t;
    EXPECT_TRUE(deletions().empty());
}

// A note whose number another note took in the meantime comes back under
// the smallest free number.
TEST_F(UndoDeleteTest, ATakenNumberGivesTheSmallestFreeOne)
{
    writeFile("velko.not", notesFile(3, [](int i) { return QByteArray("note ") + QByteArray::number(i); }));
    start();
    closeAndDelete(byText("note 1"));
    Note* fresh = store()->newNote();
    // The new note has to take number 1, or there would be no clash to test; the check makes sure
    // of that.
    ASSERT_EQ(fresh->number, 1);
    closeAndDelete(byText("note 0"));   // 0 is free again
    ctrlZ();
    ASSERT_NE(byText("note 0"), nullptr);
    EXPECT_EQ(byText("note 0")->number, 0);
    ctrlZ();
    Note* back = byText("note 1");
    ASSERT_NE(back, nullptr);
    // By now 0 is back with "note 0", 1 belongs to the new note and 2 was never deleted, so the
    // smallest free number is 3. The title follows the new number.
    EXPECT_EQ(back->number, 3);
    EXPECT_EQ(view(back).title, "Note #3");
    exitApp();
    // Saved under the new number, with the appearance it had as note 1.
    EXPECT_TRUE(readFile("velko.not").contains(noteRecord(3, look(1), "note 1")));
}

TEST_F(UndoDeleteTest, AFullStoreBringsNothingBackAndSaysSo)
{
    writeFile("velko.not", notesFile(kMaxNotes, [](int i) { return "n" + QByteArray::number(i); }));
    start();
    ASSERT_EQ(store()->count, kMaxNotes);
    closeSelected({byText("n8"), byText("n9")});
    ASSERT_NE(store()->newNote(), nullptr);
    // Two notes went and one came, which leaves one place for a deletion of two.
    ASSERT_EQ(store()->count, kMaxNotes - 1);

    // Room for one of the two: nothing comes back, and the user is told.
    ctrlZ();
    EXPECT_EQ(store()->count, kMaxNotes - 1);
    EXPECT_EQ(byText("n8"), nullptr);
    EXPECT_EQ(byText("n9"), nullptr);
    ASSERT_EQ(pmauto::messageBoxes().size(), 1u) << boxesSeen();
    // The message names the limit. The undo is all or nothing: bringing back one note and dropping
    // the other would split a deletion that was made as a whole.
    EXPECT_NE(pmauto::messageBoxes()[0].text.find("512"), std::string::npos) << boxesSeen();
    // No room at all.
    ASSERT_NE(store()->newNote(), nullptr);
    pmauto::clearMessageBoxes();
    ctrlZ();
    EXPECT_EQ(store()->count, kMaxNotes);
    EXPECT_EQ(pmauto::messageBoxes().size(), 1u) << boxesSeen();

    // The deletion stays kept, and comes back where there is room.
    exitApp();
    auto d = deletions();
    // Two attempts that failed did not use the deletion up; it is still in the file with both its
    // records.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].records.size(), 2u);
    // The notes file is swapped while the application is down, to make room. Slots 8 and 9 are
    // free in the small store, so both notes come after n0 to n2.
    writeFile("velko.not", notesFile(3, [](int i) { return "n" + QByteArray::number(i); }));
    pmauto::clearMessageBoxes();
    start();
    ctrlZ();
    EXPECT_EQ(texts(), std::vector<std::string>({"n0", "n1", "n2", "n8", "n9"}));
    EXPECT_TRUE(boxesSeen().empty()) << boxesSeen();
}

// ---- the 30 days -------------------------------------------------------

TEST_F(UndoDeleteTest, DeletionsAreKeptThirtyDaysHoweverManyThereAre)
{
    // Read once, so the ages and the expected times are measured from the same moment.
    const int64_t t = now();
    struct Age {
        int64_t seconds;
        bool kept;
    };
    // The two cases nearest the limit lie an hour to each side of 30 days, so the seconds the test
    // itself takes cannot tip them over. A negative age is a time in the future, which is kept.
    const Age ages[] = {
        {400 * kDay, false}, {31 * kDay, false}, {30 * kDay + 3600, false}, {30 * kDay - 3600, true},
        {29 * kDay, true},   {kDay, true},       {-kDay, true},   // a clock that was ahead
    };
    DeletedNotesFileBuilder b;
    b.signature();
    std::vector<int64_t> expected;
    for (const Age& a : ages) {
        b.deletion({t - a.seconds, {noteRecord(7, look(0), "aged " + QByteArray::number(qlonglong(a.seconds)))}, {}});
        if (a.kept)
            expected.push_back(t - a.seconds);
    }
    // Many young ones: no count limits them.
    for (int i = 0; i < 300; ++i) {
        // These 300 share one time, so the time cannot order them; their place in the file has to.
        b.deletion({t - 2 * kDay, {noteRecord(uint16_t(i), look(1), "young " + QByteArray::number(i))}, {}});
        expected.push_back(t - 2 * kDay);
    }
    writeDeletedFile(b.bytes());
    writeFile("velko.not", notesFile(1, [](int) { return QByteArray("live"); }));
    start();
    EXPECT_TRUE(boxesSeen().empty()) << boxesSeen();
    closeAndDelete(byText("live"));
    ASSERT_TRUE(store()->saveAll());

    auto d = deletions();
    // One more than expected: the note deleted just now comes after those that survived, in the
    // order they had.
    ASSERT_EQ(d.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(d[i].time, expected[i]) << i;
    EXPECT_EQ(d.back().records[0], noteRecord(0, look(0), "live"));

    // The latest first, then the file's order backwards.
    ctrlZ();
    ctrlZ();
    // The place in the file decides, not the time: the entry dated a day ahead has the latest time
    // of all, yet "live" and then the last of the young ones come back first.
    EXPECT_EQ(texts(), std::vector<std::string>({"live", "young 299"}));
}

// ---- damage --------------------------------------------------------------

struct DamageCase {
    const char* what;
    QByteArray tail;        // after the signature and one whole deletion
    bool signatureToo;      // the signature itself is damaged
    const char* told;       // what the message says is wrong
};

// Bounds the address space for as long as it lives, where no sanitizer
// reserves it: an allocation the size of a hostile length fails.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t extra)
    {
#if !defined(__SANITIZE_ADDRESS__) && !(defined(__has_feature) && __has_feature(address_sanitizer))
        getrlimit(RLIMIT_AS, &saved_);
        rlimit low = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        low.rlim_cur = currentSize() + extra;
        // Where the limit could not be set, active_ stays false and the destructor has nothing to
        // put back.
        active_ = setrlimit(RLIMIT_AS, &low) == 0;
#else
        (void)extra;
#endif
    }
    ~AddressSpaceLimit()
    {
        if (active_)
            setrlimit(RLIMIT_AS, &saved_);
    }

private:
    static rlim_t currentSize()
    {
        QFile f("/proc/self/statm");
        // Without the size the limit becomes so high that it hardly limits. Half of infinity, so
        // that adding the extra bytes cannot wrap around.
        if (!f.open(QIODevice::ReadOnly))
            return RLIM_INFINITY / 2;
        // The first field of statm is the size of the address space in pages; times the page size
        // it gives bytes, the unit RLIMIT_AS wants.
        return rlim_t(f.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
    }
    rlimit saved_{};
    bool active_ = false;
};

TEST_F(UndoDeleteTest, ADamagedFileIsKeptAsACopyAndTheUserTold)
{
    const QByteArray good = noteRecord(4, look(2), "kept");
    const QByteArray other = noteRecord(5, look(1), "after");
    auto header = [](uint64_t time, uint16_t k) {
        // A deletion's header is ten bytes: the time in eight, the number of notes in two, low
        // byte first. A count of 513 is written as 01 02.
        QByteArray h;
        for (int i = 0; i < 8; ++i)
            h.append(char((time >> (8 * i)) & 0xFF));
        h.append(char(k & 0xFF)).append(char(k >> 8));
        return h;
    };
    // A note's slot and record length.
    auto u32 = [](uint32_t v, uint16_t slot = 3) {
        // Six bytes before each record: the slot in two, the length in four, low byte first.
        // u32(0xFFFFFFFF) gives 03 00 FF FF FF FF.
        QByteArray b;
        b.append(char(slot & 0xFF)).append(char(slot >> 8));
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    const uint64_t t = uint64_t(now());
    QByteArray shortText = noteRecord(6, look(0), "twelve bytes");
    // The length in front is taken from the shortened record, so the outer sizes agree and just
    // the text length inside the record is wrong.
    shortText.chop(4);   // its text length says more than it holds
    // Each tail breaks one thing and leaves the rest sound, so the message can be tied to it. The
    // bounds are met closely: 513 notes and slot 512 are each one past what a store of 512 takes.
    const DamageCase cases[] = {
        {"not a file of deleted notes", "", true, "is not a file of deleted notes"},
        {"ends inside a deletion's header", header(t, 1).left(5), false, "ends inside a deletion"},
        {"ends inside a record", header(t, 1) + u32(uint32_t(other.size())) + other.left(30), false,
         "ends inside a deletion"},
        {"a record longer than the file (hostile)", header(t, 1) + u32(0xFFFFFFFFu) + other, false,
         "ends inside a deletion"},
        {"a deletion of no notes", header(t, 0) + u32(uint32_t(other.size())) + other, false, "is damaged"},
        {"a deletion of more notes than a store holds", header(t, 513) + u32(uint32_t(other.size())) + other, false,
         "is damaged"},
        {"a record whose lengths do not add up", header(t, 1) + u32(uint32_t(shortText.size())) + shortText, false,
         "is damaged"},
        {"a slot beyond the store", header(t, 1) + u32(uint32_t(other.size()), 512) + other, false, "is damaged"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (running_)
            shutdown();
        emptyDir();
        emptyStateDir();
        pmauto::clearMessageBoxes();
        // A sound deletion, a minute old, stands before the damage, to show that it survives. Its
        // age keeps it far from being pruned.
        QByteArray bytes = DeletedNotesFileBuilder().signature().deletion({int64_t(t) - 60, {good}, {}}).bytes() + c.tail;
        if (c.signatureToo)
            bytes[3] = 'X';
        writeDeletedFile(bytes);
        writeFile("velko.not", notesFile(1, [](int) { return QByteArray("live"); }));
        {
            // Nothing near a hostile length is allocated.
            AddressSpaceLimit limit(rlim_t(1) << 30);
            // The limit covers the start, when the file is read. With 1 GiB to spare, a buffer for
            // the hostile length of nearly 4 GiB cannot be had, so an attempt to allocate it would
            // fail here.
            start();
        }

        const QStringList copies = stateFiles("*.deleted.damaged-*");
        ASSERT_EQ(copies.size(), 1) << boxesSeen();
        ASSERT_EQ(pmauto::messageBoxes().size(), 1u) << boxesSeen();
        EXPECT_EQ(pmauto::messageBoxes()[0].title, "DELETED NOTES FILE ERROR");
        // The message must give the full path of the copy, as the user has no other way to learn
        // where it is.
        EXPECT_NE(pmauto::messageBoxes()[0].text.find("A copy of it was kept as \"" + stateDir_.path().toStdString()
                                                      + "/velko/" + copies[0].toStdString() + "\""),
                  std::string::npos)
            << boxesSeen();
        EXPECT_NE(pmauto::messageBoxes()[0].text.find(c.told), std::string::npos) << boxesSeen();
        QFile copy(stateDir_.path() + "/velko/" + copies[0]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The copy has each byte of the damaged file, the unreadable tail included, and not just
        // what could be parsed.
        EXPECT_EQ(copy.readAll(), bytes);

        // What came before the damage is there; the file is whole again
        // once it is written.
        ctrlZ();
        // With a damaged signature nothing in the file is taken, so there is nothing to undo. In
        // the other cases the deletion before the damage is read and comes back.
        EXPECT_EQ(byText("kept") != nullptr, !c.signatureToo);
        closeAndDelete(byText("live"));
        ASSERT_TRUE(store()->saveAll());
        auto d = deletions();
        // Only the deletion of "live" is left: "kept" was brought back, or was not read at all,
        // and nothing of the damaged tail is carried over.
        ASSERT_EQ(d.size(), 1u) << "what came back left the file";
        EXPECT_EQ(d.back().records[0], noteRecord(0, look(0), "live"));
        ctrlZ();
        EXPECT_NE(byText("live"), nullptr);
    }
}

// Every byte of a kept record stays as it was, NUL and CR and bytes that are
// no UTF-8 included, when the file is written again.
TEST_F(UndoDeleteTest, EveryByteOfAKeptRecordIsWrittenBack)
{
    static const char bytes[] = "nul \x00 cr \r\n bad \xc3\x28 \xff\xfe end\x00";
    // The length is given because the bytes hold NULs. Subtracting one drops the terminator the
    // compiler adds but keeps the NUL written at the end.
    const QByteArray odd = noteRecord(9, look(3), QByteArray(bytes, sizeof(bytes) - 1));
    writeDeletedFile(DeletedNotesFileBuilder().signature().deletion({now() - 100, {odd, odd + QByteArray()}, {5, 7}}).bytes());
    writeFile("velko.not", notesFile(1, [](int) { return QByteArray("live"); }));
    start();
    // A new deletion makes the file be written again, which puts the older records through a full
    // reading and writing.
    closeAndDelete(byText("live"));
    ASSERT_TRUE(store()->saveAll());
    auto d = deletions();
    ASSERT_EQ(d.size(), 2u);
    ASSERT_EQ(d[0].records.size(), 2u);
    EXPECT_EQ(d[0].records[0], odd) << firstDifference(d[0].records[0], odd);
    EXPECT_EQ(d[0].records[1], odd);
}

// Where the file of deleted notes cannot take a deletion, the note stays in
// the notes file (and comes back at the next start) and the user is told.
TEST_F(UndoDeleteTest, ADeletionTheFileCannotTakeStaysInTheNotesFile)
{
    // The state directory cannot be made: a file stands where it would be.
    QFile blocker(stateDir_.path() + "/velko");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startWithFourNotes();
    closeAndDelete(byText("one"));
    closeAndDelete(byText("two"));
    ASSERT_TRUE(store()->saveAll());
    // One box for two deletions that could not be kept in the same save.
    ASSERT_EQ(pmauto::messageBoxes().size(), 1u) << boxesSeen();
    EXPECT_EQ(pmauto::messageBoxes()[0].title, "FILE ERROR");
    EXPECT_NE(pmauto::messageBoxes()[0].text.find("could not be written"), std::string::npos) << boxesSeen();
    const QByteArray saved = readFile("velko.not");
    // The notes are gone from the store but their records stay in the notes file unchanged, number
    // and appearance included, so nothing is lost where the other file cannot be written.
    EXPECT_TRUE(saved.contains(noteRecord(1, look(1), "one")));
    EXPECT_TRUE(saved.contains(noteRecord(2, look(2), "two")));
    // Told once, not at every save.
    closeAndDelete(byText("zero"));
    ASSERT_TRUE(store()->saveAll());
    EXPECT_EQ(pmauto::messageBoxes().size(), 1u) << boxesSeen();
    // Ctrl+Z still works in this run, and brings it back once.
    ctrlZ();
    EXPECT_EQ(texts(), std::vector<std::string>({"zero", "three"}));
    exitApp();
    start();
    // "zero" was undone before the exit and appears once, in its own place. The two that could not
    // be kept elsewhere come back after the notes that were live.
    EXPECT_EQ(texts(), std::vector<std::string>({"zero", "three", "one", "two"}));
}

// A file of deleted notes that cannot be copied is not written over; one
// that is not a regular file is neither read nor replaced. Deletions stay
// in the notes file then.
TEST_F(UndoDeleteTest, AFileThatCannotBeKeptOrIsNoFileIsNotWrittenOver)
{
    // A directory in shared memory, usually a file system of its own. The case that uses it checks
    // this and is skipped where it does not hold.
    QTemporaryDir elsewhere("/dev/shm/velko-test-XXXXXX");
    struct Case {
        const char* what;
        std::function<bool()> make;
        const char* told;
    };
    // Twice the file size limit set below, so a copy of it cannot be completed.
    const QByteArray damaged(8192, 'x');
    const std::string target = (elsewhere.path() + "/real.deleted").toStdString();
    const Case cases[] = {
        {"a directory", [this] { return QDir().mkpath(QString::fromStdString(deletedNotesPath())); },
         "is not a regular file"},
        {"a FIFO",
         [this] {
             QDir().mkpath(stateDir_.path() + "/velko");
             return mkfifo(deletedNotesPath().c_str(), 0600) == 0;
         },
         "is not a regular file"},
        // On another file system, behind a link: no second link can be
        // made, and no room for a copy.
        {"damaged on another file system",
         [&, this] {
             struct stat here {}, there {};
             // The case needs two devices: on one and the same, a second hard link to the file
             // could serve as the copy, and no room would be needed for it.
             if (!elsewhere.isValid() || stat(stateDir_.path().toLocal8Bit(), &here) != 0
                 || stat(elsewhere.path().toLocal8Bit(), &there) != 0 || here.st_dev == there.st_dev)
                 return false;
             QFile f(QString::fromStdString(target));
             if (!f.open(QIODevice::WriteOnly) || f.write(damaged) != damaged.size())
                 return false;
             QDir().mkpath(stateDir_.path() + "/velko");
             // The application finds the damaged file through this link, so both the link and the
             // file it points to must come through untouched.
             return symlink(target.c_str(), deletedNotesPath().c_str()) == 0;
         },
         "No copy of it could be made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (running_)
            shutdown();
        emptyDir();
        emptyStateDir();
        pmauto::clearMessageBoxes();
        if (!c.make()) {
            // Not a failure: a system without a second file system still runs the other cases.
            std::printf("skipped: %s cannot be made here\n", c.what);
            continue;
        }
        struct stat before {};
        // lstat and not stat, so that for a link it is the link itself that is compared later, not
        // its target.
        ASSERT_EQ(lstat(deletedNotesPath().c_str(), &before), 0);
        {
            FileSizeLimit limit(4096);
            // The limit holds during the start, when the damaged file is read and a copy
            // attempted. It ends with this block, so the saves that follow are not bound by it.
            startWithFourNotes();
        }
        ASSERT_EQ(pmauto::messageBoxes().size(), 1u) << boxesSeen();
        EXPECT_EQ(pmauto::messageBoxes()[0].title, "DELETED NOTES FILE ERROR");
        EXPECT_NE(boxesSeen().find(c.told), std::string::npos) << boxesSeen();
        closeAndDelete(byText("one"));
        ASSERT_TRUE(store()->saveAll());
        EXPECT_EQ(pmauto::messageBoxes().size(), 1u) << "told at start-up already: " << boxesSeen();
        EXPECT_TRUE(readFile("velko.not").contains(noteRecord(1, look(1), "one")));
        struct stat after {};
        ASSERT_EQ(lstat(deletedNotesPath().c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // The same inode and mode mean that no new file was put in its place. Writing through the
        // link would leave both as they are, which is why the target's bytes are compared as well.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(stateFiles("*.damaged-*").isEmpty());
        if (S_ISLNK(before.st_mode)) {
            QFile f(QString::fromStdString(target));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), damaged);
        }
        ctrlZ();
        // The undo works from memory in this run, though the deletion was not written to the file.
        EXPECT_NE(byText("one"), nullptr);
        exitApp();
        start();
        // Four and not five: after the undo the notes file no longer carries a second record for
        // "one".
        EXPECT_EQ(store()->count, 4);
        shutdown();
        // unlink removes the FIFO or the link, rmdir the directory; the call that does not fit the
        // kind simply fails. The application is down by then.
        unlink(deletedNotesPath().c_str());
        rmdir(deletedNotesPath().c_str());
    }
}

// ---- where the file lives ------------------------------------------------

class StateFileTest : public TempDirTest {};

TEST_F(StateFileTest, OneFilePerNotesDirectoryInTheStateDirectory)
{
    const QString base = dir_.path();
    // The directories are made for real, because the path behind a link can be resolved only if it
    // exists.
    ASSERT_TRUE(QDir().mkpath(base + "/a/notes") && QDir().mkpath(base + "/b/notes")
                && QDir().mkpath(base + "/my notes") && QDir().mkpath(base + "/.hidden"));
    ASSERT_EQ(symlink((base + "/a/notes").toLocal8Bit().constData(), (base + "/link").toLocal8Bit().constData()), 0);
    const QString state = stateDir_.path();
    auto file = [](const QString& d) { return QString::fromStdString(pmstate::fileFor(d.toStdString(), "deleted")); };

    // The name is the directory's last component and 16 hex digits. The state path is escaped
    // since it may hold characters with a meaning in a regular expression.
    const QRegularExpression shape("^" + QRegularExpression::escape(state) + "/velko/notes-[0-9a-f]{16}\\.deleted$");
    EXPECT_TRUE(shape.match(file(base + "/a/notes")).hasMatch()) << file(base + "/a/notes").toStdString();
    EXPECT_NE(file(base + "/a/notes"), file(base + "/b/notes")) << "two directories of one name";
    EXPECT_EQ(file(base + "/link"), file(base + "/a/notes")) << "the canonical path counts";
    // Other spellings of the same directory must lead to the same file, or a note deleted under
    // one could not be undone under another.
    EXPECT_EQ(file(base + "/a/notes/"), file(base + "/a/notes"));
    EXPECT_EQ(file(base + "/a/./notes"), file(base + "/a/notes"));
    // A space, and below it a leading dot, become an underscore; so the file of a hidden directory
    // is not itself hidden.
    EXPECT_TRUE(file(base + "/my notes").contains("/velko/my_notes-"));
    EXPECT_TRUE(file(base + "/.hidden").contains("/velko/_hidden-"));
    // The other kinds of one directory share its stem.
    QString merge = QString::fromStdString(pmstate::fileFor((base + "/a/notes").toStdString(), "base"));
    // Five characters are ".base" and eight are ".deleted", so what is compared is the path
    // without its ending.
    EXPECT_EQ(merge.chopped(5), file(base + "/a/notes").chopped(8));

    struct Env {
        const char* what;
        const char* xdg;   // null: unset
        QString directory;
    };
    const QString home = base + "/home";
    const Env envs[] = {
        {"set", "/somewhere/state", "/somewhere/state/velko"},
        {"set with a slash at its end", "/somewhere/state/", "/somewhere/state/velko"},
        {"unset", nullptr, home + "/.local/state/velko"},
        {"empty", "", home + "/.local/state/velko"},
        {"relative, so ignored", "relative/state", home + "/.local/state/velko"},
    };
    // The environment belongs to the whole process, so what is changed here has to be put back for
    // the tests that run later.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.toLocal8Bit());
    for (const Env& e : envs) {
        SCOPED_TRACE(e.what);
        // Unset and empty are separate cases, as a program can tell them apart; both are to fall
        // back to the directory under HOME.
        if (e.xdg)
            qputenv("XDG_STATE_HOME", e.xdg);
        else
            qunsetenv("XDG_STATE_HOME");
        EXPECT_EQ(QString::fromStdString(pmstate::directory()), e.directory);
        EXPECT_TRUE(file(base + "/a/notes").startsWith(e.directory + "/notes-"));
    }
    qputenv("HOME", oldHome);
    // Back to the fixture's own state directory, so that nothing later in this process writes to
    // the made-up paths above.
    qputenv("XDG_STATE_HOME", stateDir_.path().toLocal8Bit());
}

}  // namespace
