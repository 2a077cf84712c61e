// The program's own entry function, run whole: autosave, signals during
// start-up and the exit status.
#include "support/filesizelimit.h"
#include "support/notesfile.h"
#include "support/tempdir.h"

#include "app/globals.h"
#include "app/velko.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/kernel/wincore.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QTimer>

#include <csignal>

namespace {

// Runs velkoMain() whole inside the test process and checks its exit status and the files it
// leaves behind. The call blocks until the program ends, so each test queues its steps or installs
// its message box handler first. Queued steps reach the running program through g_noteStore, so
// they have to wait for the message loop. Two tests end the run by closing the main window, the
// third by a signal.
class VelkoMainTest : public TempDirTest {
protected:
    // Runs step once the message loop is running.
    static void whenRunning(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }
    static void closeMainWindow() { WinPostMsg(g_noteStore->listWindow->client, WM_CLOSE, nullptr, nullptr); }
    // Sends press and release straight to the note's edit widget, so the text does not depend on
    // which window has the focus. The key code is the upper-case character while the text keeps
    // its case: 't' goes out as key 0x54 with the text "t".
    static void type(Note* note, const std::string& s)
    {
        QWidget* w = pmcore::widgetOf(note->window->edit);
        for (char c : s) {
            QKeyEvent press(QEvent::KeyPress, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(w, &release);
        }
    }
};

TEST_F(VelkoMainTest, TypingIsSavedSecondsLaterAndACleanExitReturnsZero)
{
    // Set only while the loop still runs, so a save made on closing cannot satisfy the test.
    bool savedWhileRunning = false;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        savedWhileRunning = readFile("velko.not").contains("typed");
        // Closes once the change is on the disk (or after a minute).
        if (savedWhileRunning || ++polls > 600) {
            poll.stop();
            closeMainWindow();
        }
    });
    whenRunning([&] {
        // Sent, not posted: the note must be in slot 0 when the next line looks.
        WinSendMsg(g_noteStore->listWindow->client, WM_COMMAND, MPFROMSHORT(CMD_NEWNOTE), nullptr);
        ASSERT_NE(g_noteStore->slots[0], nullptr);
        type(g_noteStore->slots[0], "typed");
        poll.start(100);
    });
    EXPECT_EQ(velkoMain(), 0);
    EXPECT_TRUE(savedWhileRunning) << "no save after the change";
    EXPECT_EQ(QSettings("velko.ini", QSettings::IniFormat).value("Profile/Version").toString(), "1");
}

TEST_F(VelkoMainTest, QuittingWithoutSavingReturnsNonZero)
{
    const QByteArray original = NotesFileBuilder()
                                    .signature()
                                    .appearance(AppearanceFields{})
                                    .note(0, plainNote(5, 5, 90, 90), QByteArray(20000, 'n'))
                                    .bytes();
    writeFile("velko.not", original);
    std::vector<std::string> asked;
    pmauto::onMessageBox([&](const pmauto::MessageBoxSeen& box) -> ULONG {
        asked.push_back(box.title);
        return box.buttons.size() == 3 ? 3 : 1;   // "Quit without saving"
    });
    whenRunning(closeMainWindow);
    int status;
    {
        // The note alone holds 20000 bytes, so no complete file fits under 4096. The limit starts
        // after the original is written and ends with this block.
        FileSizeLimit limit(4096);
        status = velkoMain();
    }
    EXPECT_NE(status, 0);
    EXPECT_EQ(asked, std::vector<std::string>{"FILE ERROR"});
    EXPECT_EQ(readFile("velko.not"), original);
}

TEST_F(VelkoMainTest, ASignalDuringAStartUpMessageEndsTheProgramAndSaves)
{
    writeFile("velko.ini", "[Profile]\nVersion=2\n");
    int boxes = 0;
    pmauto::onMessageBox([&](const pmauto::MessageBoxSeen&) -> ULONG {
        // raise() returns only after the handler has run, and the pumping then lets the program
        // act on the signal while this first box is still unanswered.
        if (++boxes == 1) {
            raise(SIGTERM);
            for (int i = 0; i < 10; ++i)
                pmauto::pump();
        }
        return 1;
    });
    // Only the signal should end this run; the fallback keeps a failure short.
    bool fellBack = false;
    QTimer::singleShot(60000, qApp, [&] {
        fellBack = true;
        closeMainWindow();
    });
    EXPECT_EQ(velkoMain(), 0);
    EXPECT_FALSE(fellBack);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(QSettings("velko.ini", QSettings::IniFormat).value("Profile/Version").toString(), "1");
    EXPECT_EQ(readFile("velko.not").size(), 85);
}

}  // namespace
