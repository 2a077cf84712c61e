// Printing never writes over Velko's own files: the notes, the settings,
// the copies kept of them, a save's temporaries, a sync program's copies,
// anything in the state folder, by whatever name or link the user gives.
// The file dialog asks before it replaces a file.
#include "support/keys.h"
#include "support/mountns.h"
#include "support/notesfile.h"
#include "support/velkoapp.h"

#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "output/outputdialog.h"
#include "platform/automation/automation.h"
#include "platform/kernel/wincore.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <cstdio>
#include <map>

#include <unistd.h>

namespace {

// Clicks the Qt button behind a dialog control as a user would. ASSERT_TRUE returns from this
// helper alone: on a missing button the test is marked failed, but the calling handler goes on
// with its next step.
void clickButton(HWND dlg, USHORT id)
{
    auto* b = qobject_cast<QAbstractButton*>(pmcore::widgetOf(WinWindowFromID(dlg, id)));
    ASSERT_TRUE(b);
    b->click();
}

// One name that printing must refuse. make runs once per case, before the directory is recorded,
// so what it creates counts as already there. Files stay from case to case, so a link made by a
// later case needs a name not used before it in the table.
struct GuardCase {
    const char* what;
    std::function<void()> make;   // run in the notes directory
    std::string name;             // as the user types it
    const char* reason;           // part of the refusal
};

// Gives every test a running app with one note whose text is "the only copy", a settings file on
// disk, and a state folder inside the test's own directory.
class OutputGuardTest : public VelkoAppTest {
protected:
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        // The value is copied into a string because setenv may invalidate the pointer getenv
        // returned. hadState_ keeps "unset" apart from "set but empty", which oldState_ alone
        // could not tell.
        const char* state = std::getenv("XDG_STATE_HOME");
        oldState_ = state ? state : "";
        hadState_ = state != nullptr;
        // Must come before start(), so that the app finds its state folder under the test
        // directory, as state/velko.
        setenv("XDG_STATE_HOME", path("state").c_str(), 1);
        QDir(dir_.path()).mkpath("state/velko/older");
        QDir(dir_.path()).mkpath("other");
        writeFile("velko.not", NotesFileBuilder()
                                   .signature()
                                   .appearance(AppearanceFields{})
                                   .note(1, plainNote(100, 300, 150, 100), "the only copy")
                                   .bytes());
        // The app runs twice: leaving it the first time puts velko.ini on disk, which the hard
        // link case needs as an existing file, and the second start gives the tests a live app to
        // print from.
        start();
        exitApp();   // a settings file too
        start();
        // The tests rely on this count: note() would return null for an empty store, and its
        // callers use the result unchecked.
        ASSERT_EQ(store()->count, 1);
    }
    void TearDown() override
    {
        // Handlers go first because they may hold references to locals of the test body that has
        // just ended; the file dialog test leaves both of its handlers installed.
        pmauto::onDialog(nullptr);
        pmauto::onFileDialog(nullptr);
        if (hadState_)
            setenv("XDG_STATE_HOME", oldState_.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        VelkoAppTest::TearDown();
    }

    // Returns the first filled slot, skipping empty ones, or null if there is none. With the
    // single note of SetUp that is the note under test.
    Note* note() const
    {
        for (Note* n : store()->slots)
            if (n)
                return n;
        return nullptr;
    }

    // Every file under the directory with its bytes (links as their target's).
    std::map<std::string, QByteArray> everything() const
    {
        // Keyed by path relative to the test directory, so comparing two of these maps shows a
        // file that was added, removed or changed. Directories are walked but not recorded; a new
        // empty one would go unnoticed.
        std::map<std::string, QByteArray> all;
        QDir root(dir_.path());
        // A std::function because the lambda has to call itself by name for subdirectories.
        std::function<void(const QString&)> walk = [&](const QString& sub) {
            QDir d(root.filePath(sub));
            // Hidden is needed for names such as ".velko-save-Ab12Cd", and System for links whose
            // target does not exist, such as later.txt; without them a file written there could be
            // missed.
            for (const QFileInfo& f : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                QString rel = sub.isEmpty() ? f.fileName() : sub + "/" + f.fileName();
                // A link to a directory is not entered. One case makes "folder" a link to ".", and
                // following it would lead back into the same directory again and again.
                if (f.isDir() && !f.isSymLink())
                    walk(rel);
                else
                    all[rel.toStdString()] = readFile(rel.toStdString());
            }
        };
        walk("");
        return all;
    }

    std::string boxes() const
    {
        std::string all;
        for (auto& b : pmauto::messageBoxes())
            all += b.title + ": " + b.text + "\n";
        return all;
    }

    // Each case's name is refused, typed into the dialog's field and Enter
    // pressed as the user does, and by the quick print of the note's menu;
    // no file is written.
    template <size_t N>
    void expectRefused(const GuardCase (&cases)[N])
    {
        for (const GuardCase& c : cases) {
            SCOPED_TRACE(c.what);
            // Runs before the snapshot below, so the case's own files are not taken for something
            // the print wrote. Both rounds are compared with that one snapshot.
            c.make();
            const auto before = everything();
            // Typed into the dialog's field and Enter pressed, as the user
            // does; then the quick print of the note's menu, with that name.
            for (bool quick : {false, true}) {
                SCOPED_TRACE(quick ? "quick print" : "typed into the dialog");
                // Boxes pile up in the recorder, so they are cleared for each round; otherwise the
                // count of exactly one below would also see the box of the round before.
                pmauto::clearMessageBoxes();
                // Set again in every round, so that nothing an earlier print or dialog stored
                // decides how this one prints.
                g_profile->setNumber(SET_PRINT_STYLE, 0);
                g_profile->setFlag(SET_PRINT_HEADLINE, 1);
                if (quick) {
                    // The quick print shows no dialog and takes its file name from the settings,
                    // so the case's name is put there.
                    g_profile->setString(SET_PRINT_FILENAME, c.name.c_str());
                    WinSendMsg(note()->window->client, WM_COMMAND, MPFROMSHORT(CMD_PRINTQUICK), nullptr);
                } else {
                    // The dialog starts from a name that is allowed, so a refusal can come only
                    // from the text typed over it.
                    g_profile->setString(SET_PRINT_FILENAME, "velko.txt");
                    // Installed before the command is sent, because the dialog opens and is
                    // answered while WinSendMsg is still running.
                    pmauto::onDialog([&c](const pmauto::DialogSeen& d) {
                        HWND field = WinWindowFromID(d.hwnd, IDC_OUTPUT_FILENAME);
                        WinSetWindowText(field, c.name.c_str());
                        sendKey(field, Qt::Key_Return);
                    });
                    WinSendMsg(note()->window->client, WM_COMMAND, MPFROMSHORT(CMD_PRINTDIALOG), nullptr);
                    // Removed at once, since the handler refers to this iteration's case.
                    pmauto::onDialog(nullptr);
                }
                // An ASSERT, as the lines below read the first box. On failure it leaves this
                // helper and drops the remaining cases, while the test that called it carries on.
                ASSERT_EQ(pmauto::messageBoxes().size(), 1u) << boxes();
                EXPECT_EQ(pmauto::messageBoxes()[0].title, "FILE ERROR");
                const std::string& text = pmauto::messageBoxes()[0].text;
                // rfind with position 0 matches only at the start of the text. The message must
                // quote the name as typed, not as resolved: "./other/../velko.not" has to appear
                // in just that form, although the reason then speaks of "velko.not".
                EXPECT_EQ(text.rfind("Velko will not print to \"" + c.name + "\": ", 0), 0u) << text;
                EXPECT_NE(text.find(c.reason), std::string::npos) << text;
                // Compared inside EXPECT_TRUE so that a failure prints the short message and not
                // the bytes of every file.
                EXPECT_TRUE(everything() == before) << "a file was written";
            }
        }
    }

    std::string oldState_;
    bool hadState_ = false;
};

// Covers each kind of refusal by plain name, by path, by symbolic link and by hard link. Several
// cases create nothing: their names must be refused by form or place alone, before such a file
// exists.
TEST_F(OutputGuardTest, VelkosOwnFilesAreRefusedWhateverNameOrLinkLeadsThere)
{
    // Relative names in the table are resolved from the current directory, which is the notes
    // directory; this gives the same place as a full path.
    const std::string here = QDir::currentPath().toStdString();
    // These helpers return the action to run later. They capture the name pointers by value, which
    // holds because string literals outlive the table.
    auto file = [this](const char* name) { return [this, name] { writeFile(name, "kept bytes"); }; };
    // The target comes first. A relative target is resolved from the folder the link lies in, so
    // these links are made at the top of the notes directory, beside what they point to.
    auto link = [](const char* to, const char* name) { return [to, name] { ASSERT_EQ(symlink(to, name), 0); }; };
    // A hard link has no target to follow; it is a second name of the same inode, so its path says
    // nothing about the original. The leading :: is needed because the local variable link hides
    // the system call.
    auto hard = [](const char* to, const char* name) { return [to, name] { ASSERT_EQ(::link(to, name), 0); }; };
    const GuardCase cases[] = {
        {"the notes file", [] {}, "velko.not", "it is \"velko.not\" itself"},
        {"the notes file by a longer way", [] {}, "./other/../velko.not", "it is \"velko.not\" itself"},
        {"the notes file by its full path", [] {}, here + "/velko.not", "it is \"velko.not\" itself"},
        {"a link to the notes file", link("velko.not", "notes.txt"), "notes.txt", "it is \"velko.not\" itself"},
        {"a link to that link", [] { symlink("velko.not", "a.txt"); symlink("a.txt", "b.txt"); }, "b.txt",
         "it is \"velko.not\" itself"},
        {"a link to the folder", link(".", "folder"), "folder/velko.not", "it is \"velko.not\" itself"},
        {"a second (hard) link", hard("velko.not", "other/hard.txt"), "other/hard.txt", "it is \"velko.not\" itself"},
        {"the settings file", [] {}, "velko.ini", "it is \"velko.ini\" itself"},
        {"a hard link to the settings", hard("velko.ini", "other/settings.txt"), "other/settings.txt",
         "it is \"velko.ini\" itself"},
        {"a damaged copy", file("velko.not.damaged-20260101-101010"), "velko.not.damaged-20260101-101010",
         "a copy Velko kept of \"velko.not\""},
        {"a conflict copy not made yet", [] {}, "velko.not.conflict-20260101-101010-2",
         "a copy Velko kept of \"velko.not\""},
        {"a damaged copy of the settings", file("velko.ini.damaged-20260101-101010"), "velko.ini.damaged-20260101-101010",
         "a copy Velko kept of \"velko.ini\""},
        {"a link to a kept copy", [this] { writeFile("velko.not.conflict-20260102-111111", "theirs"); symlink("velko.not.conflict-20260102-111111", "theirs.txt"); },
         "theirs.txt", "a copy Velko kept of \"velko.not\""},
        {"a hard link to a kept copy",
         [this] { writeFile("velko.not.damaged-20260103-121212", "damaged"); ::link("velko.not.damaged-20260103-121212", "other/d.txt"); },
         "other/d.txt", "a copy Velko kept of \"velko.not\""},
        {"a link to a copy not made yet", link("velko.not.damaged-20270101-000000", "later.txt"), "later.txt",
         "a copy Velko kept of \"velko.not\""},
        {"a save's temporary", file(".velko-save-Ab12Cd"), ".velko-save-Ab12Cd", "a file Velko writes while it saves"},
        {"Syncthing's conflict copy", file("velko.sync-conflict-20260101-101010-ABCDEFG.not"),
         "velko.sync-conflict-20260101-101010-ABCDEFG.not", "a sync program's copy of \"velko.not\""},
        {"Syncthing's temporary", [] {}, ".syncthing.velko.not.tmp", "a sync program's copy of \"velko.not\""},
        {"Nextcloud's conflict copy", file("velko (conflicted copy 2026-01-01 101010).not"),
         "velko (conflicted copy 2026-01-01 101010).not", "a sync program's copy of \"velko.not\""},
        {"Dropbox's conflict copy", [] {}, "velko (Anna's conflicted copy 2026-01-01).not",
         "a sync program's copy of \"velko.not\""},
        {"the file of deleted notes", file("state/velko/deleted.not"), "state/velko/deleted.not",
         "it lies in Velko's own folder"},
        {"a new file in the state folder", [] {}, "state/velko/new.txt", "it lies in Velko's own folder"},
        {"a file below the state folder", file("state/velko/older/x"), "state/velko/older/x",
         "it lies in Velko's own folder"},
        {"a link into the state folder", [this] { writeFile("state/velko/kept.not", "k"); symlink("state/velko/kept.not", "k.txt"); },
         "k.txt", "it lies in Velko's own folder"},
        {"a hard link to a file of the state folder",
         [this] { writeFile("state/velko/older/deep.not", "d"); ::link("state/velko/older/deep.not", "other/deep.txt"); },
         "other/deep.txt", "it lies in Velko's own folder"},
    };
    expectRefused(cases);
    // With all the links and lookalike files of the table still in place, a save must succeed and
    // the note must still be in the file.
    ASSERT_TRUE(store()->save(nullptr));
    EXPECT_TRUE(readFile("velko.not").contains("the only copy"));
}

// Two folders matter here. Temporaries and sync copies are recognised in real/ under the target's
// own name, as in "notes.sync-conflict-...", while kept copies go by the link's name beside the
// link. The refusals speak of "velko.not" in both.
TEST_F(OutputGuardTest, ANotesFileBehindALinkIsGuardedWhereItLives)
{
    // velko.not now leads to real/notes.not: the file, its temporaries and
    // sync copies are there, its kept copies beside the link.
    shutdown();
    QDir(dir_.path()).mkpath("real");
    // Moved while the app is shut down, so that the next start opens the notes through the link
    // and learns both places.
    ASSERT_EQ(std::rename("velko.not", "real/notes.not"), 0);
    ASSERT_EQ(symlink("real/notes.not", "velko.not"), 0);
    start();
    // Shows that the note was loaded through the link; the prints below need it.
    ASSERT_EQ(store()->count, 1);
    auto file = [this](const char* name) { return [this, name] { writeFile(name, "kept bytes"); }; };
    const GuardCase cases[] = {
        {"the file itself", [] {}, "real/notes.not", "it is \"velko.not\" itself"},
        {"the link", [] {}, "velko.not", "it is \"velko.not\" itself"},
        {"a save's temporary beside it", [] {}, "real/.velko-save-Zz9Yy8", "a file Velko writes while it saves"},
        {"a sync copy beside it", file("real/notes.sync-conflict-20260101-101010-ABC.not"),
         "real/notes.sync-conflict-20260101-101010-ABC.not", "a sync program's copy of \"velko.not\""},
        {"a kept copy beside the link", [] {}, "velko.not.damaged-20260101-101010",
         "a copy Velko kept of \"velko.not\""},
    };
    expectRefused(cases);
    // Read by the real path, so the check does not depend on the link still being there.
    EXPECT_TRUE(readFile("real/notes.not").contains("the only copy"));
}

TEST_F(OutputGuardTest, TheNotesFolderMountedElsewhereIsTheSameFolder)
{
    // The same folder under a second path that no link explains: its
    // device and inode tell.
    std::string why;
    // Comes before the mount so that it stays private to this process. Where the system does not
    // permit this, the test is skipped with the reason given.
    if (!mountns::enterPrivate(&why))
        GTEST_SKIP() << why;
    // The mount point has to exist before anything can be bound to it.
    QDir(dir_.path()).mkpath("other/mnt");
    if (!mountns::bind(dir_.path().toStdString(), path("other/mnt"), &why))
        GTEST_SKIP() << why;
    // Neither file exists, so there is no inode of the file itself to compare; the refusal has to
    // come from recognising the folder and then the form of the name.
    const GuardCase cases[] = {
        {"a copy not made yet", [] {}, "other/mnt/velko.not.conflict-20260101-000000",
         "a copy Velko kept of \"velko.not\""},
        {"a save's temporary", [] {}, "other/mnt/.velko-save-Qq1Ww2", "a file Velko writes while it saves"},
    };
    expectRefused(cases);
    // A directory cannot be removed while something is mounted on it, so the mount goes before the
    // fixture's clean-up. A failed ASSERT inside expectRefused still reaches this line.
    mountns::unmount(path("other/mnt"));
}

// The counterpart of the refusals: the guard must not reach too far. "state/velkoish.txt" merely
// shares its beginning with state/velko, and "velko.not.Damaged" lacks the lower case and time
// stamp of a kept copy.
TEST_F(OutputGuardTest, OtherFilesArePrintedToAsBefore)
{
    // Names like Velko's that are not its files: another folder's
    // velko.not, names that only begin like one.
    writeFile("other/velko.not", "someone else's");
    // Exists beforehand to show that the quick print replaces an ordinary file without a question.
    writeFile("velko.txt", "replaced without asking");
    const char* names[] = {"velko.txt", "other/velko.not", "velko.not.txt", "velko.note", "velko (copy).not",
                           "velko.not.Damaged", "state/velkoish.txt", "NUL"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        pmauto::clearMessageBoxes();
        g_profile->setNumber(SET_PRINT_STYLE, 0);
        // Without the headline the output is just the note's text and its line ends, so it can be
        // compared byte for byte.
        g_profile->setFlag(SET_PRINT_HEADLINE, 0);
        g_profile->setString(SET_PRINT_FILENAME, name);
        WinSendMsg(note()->window->client, WM_COMMAND, MPFROMSHORT(CMD_PRINTQUICK), nullptr);
        EXPECT_TRUE(pmauto::messageBoxes().empty()) << boxes();
        // NUL must print without a message too, but its content is not read back.
        if (std::string(name) != "NUL") {
            // Equality, not a search: for the two files that existed before, it also proves that
            // the old text was replaced and not appended to.
            EXPECT_EQ(readFile(name), QByteArray("the only copy\r\n\r\n"));
        }
    }
}

// Control is nested: run() opens the output dialog, whose handler clicks the find button; that
// opens the file dialog, whose handler picks a name and saves; a timer answers the question if one
// appears.
TEST_F(OutputGuardTest, TheFileDialogAsksBeforeItReplacesAFile)
{
    writeFile("existing.txt", "mine");
    // asked tells whether a question is expected, answer the button to press then, and picked
    // whether the chosen name should reach the output dialog's field.
    struct Case {
        const char* what;
        const char* pick;
        bool asked;
        QMessageBox::StandardButton answer;
        bool picked;
    };
    const Case cases[] = {
        {"a new file", "new.txt", false, QMessageBox::NoButton, true},
        {"an existing file, replaced", "existing.txt", true, QMessageBox::Yes, true},
        {"an existing file, kept", "existing.txt", true, QMessageBox::No, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the file name back to the default, "velko.txt", which the field must still show
        // when nothing was picked; a name left by the case before would spoil that check.
        g_profile->resetAll();
        std::string question;
        pmauto::onFileDialog([&](const pmauto::FileDialogSeen&, QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(fd);
            // Qt gives this object name to the name field of its own file dialog; a native dialog
            // would have no such child.
            auto* nameEdit = fd->findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = fd->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(nameEdit && buttons);
            // Whatever the dialog asks is answered once it is on the screen.
            auto* poll = new QTimer(fd);
            // The click on Save does not return while the question is open, so the answer has to
            // come from a timer running in the box's event loop. The timer belongs to the file
            // dialog and goes with it when no question comes.
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                // Until the question is up, the active modal widget is not a message box, the cast
                // gives null and the timer tries again at its next tick.
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                // Stopped before the click, so that no further tick handles a box already
                // answered.
                poll->stop();
                question = box->text().toStdString();
                box->button(c.answer)->click();
            });
            // Must start before Save is clicked; afterwards it would be too late to answer the
            // question.
            poll->start(10);
            nameEdit->setText(c.pick);
            buttons->button(QDialogButtonBox::Save)->click();
            // Not replaced: the dialog is still there to pick another.
            if (fd->isVisible())
                buttons->button(QDialogButtonBox::Cancel)->click();
        });
        std::string field;
        pmauto::onDialog([&](const pmauto::DialogSeen& d) {
            // Returns once the file dialog has closed, so the field read next already holds the
            // outcome of the choice.
            clickButton(d.hwnd, IDC_OUTPUT_FIND);
            char buffer[300] = {};
            WinQueryWindowText(WinWindowFromID(d.hwnd, IDC_OUTPUT_FILENAME), sizeof(buffer), buffer);
            field = buffer;
            // Cancelling ends the output dialog without printing, which is why run() is expected
            // to return 0.
            clickButton(d.hwnd, DID_CANCEL);
        });
        EXPECT_EQ(store()->outputDialog->run(), 0);
        EXPECT_EQ(!question.empty(), c.asked) << question;
        if (c.asked) {
            EXPECT_NE(question.find("existing.txt"), std::string::npos) << question;
        }
        // The pick is typed as a bare name but must arrive in the field as a full path, "new.txt"
        // becoming the notes directory followed by "/new.txt".
        const std::string full = QDir::current().absoluteFilePath(c.pick).toStdString();
        EXPECT_EQ(field, c.picked ? full : std::string("velko.txt"));
        EXPECT_EQ(readFile("existing.txt"), QByteArray("mine"));   // choosing writes nothing
    }
}

}  // namespace
