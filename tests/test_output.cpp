// Printing: the output dialog, the writer's bytes and failures, and the
// print and product information commands of both menus.
#include "support/keys.h"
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

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <functional>

namespace {

// Text beyond 1023 bytes would come back cut. The longest name set in these tests, 260 bytes,
// fits.
std::string textOf(HWND hwnd)
{
    char buf[1024] = {};
    WinQueryWindowText(hwnd, sizeof(buf), buf);
    return buf;
}

USHORT checkOf(HWND dlg, USHORT id) { return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, nullptr, nullptr)); }

// The reply is an unsigned 16-bit value. The cast back to a signed one turns "no selection" into
// LIT_NONE, which would otherwise arrive as 65535.
SHORT rowOf(HWND dlg)
{
    return static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDC_OUTPUT_DEVICELIST, LM_QUERYSELECTION,
                                                             MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), nullptr)));
}

// Presses the button through its Qt widget. ASSERT_TRUE needs a function returning void and leaves
// only this helper, so the caller carries on after a missing button.
void clickButton(HWND dlg, USHORT id)
{
    auto* b = qobject_cast<QAbstractButton*>(pmcore::widgetOf(WinWindowFromID(dlg, id)));
    ASSERT_TRUE(b);
    b->click();
}

// The program is not started in SetUp(): each test calls startWith() with the notes it needs.
// Handlers for dialogs must be set before the command that opens them, because the command does
// not return until the dialog has ended.
class OutputTest : public VelkoAppTest {
protected:
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        // The record of dialogs may already hold some from earlier, so dialogsShown() counts from
        // here.
        dialogsBefore_ = pmauto::dialogs().size();
    }
    void TearDown() override
    {
        // The handlers go before the program is shut down. Many of them refer to local variables
        // of the test, which no longer exist at this point, so a dialog opened during shutdown
        // must not reach them.
        pmauto::onDialog(nullptr);
        pmauto::onFileDialog(nullptr);
        VelkoAppTest::TearDown();
    }

    // Starts with notes of these numbers and texts, in list order.
    void startWith(const std::vector<std::pair<uint16_t, QByteArray>>& notes)
    {
        // The file gets the signature, then the template appearance, then the notes in the order
        // given. Frames are staggered by 20, at x = 100, 120, 140 and so on, so none hides another
        // completely.
        NotesFileBuilder b;
        b.signature().appearance(AppearanceFields{});
        int x = 100;
        for (auto& [number, text] : notes) {
            b.note(number, plainNote(x, 300, 150, 100), text);
            x += 20;
        }
        writeFile("velko.not", b.bytes());
        start();
        ASSERT_EQ(store()->count, notes.size());
    }

    // Here index is a row of the list box, not a slot of the store or a note number. The item
    // handle of a row is the Note pointer itself, usable only until that note is deleted.
    Note* noteAt(int index) const
    {
        return static_cast<Note*>(PVOIDFROMMR(
            WinSendMsg(list()->listBox, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(index)), nullptr)));
    }

    void selectAll() { WinSendMsg(list()->client, WM_COMMAND, MPFROMSHORT(CMD_SELECTALL), nullptr); }

    // Sets what quick print uses directly and what the dialog shows when it opens. Style 0 prints
    // to the named file and style 1 to the device chosen by SET_PRINT_DEVICE.
    static void printTo(const char* name, LONG headline = 1)
    {
        g_profile->setNumber(SET_PRINT_STYLE, 0);
        g_profile->setString(SET_PRINT_FILENAME, name);
        g_profile->setFlag(SET_PRINT_HEADLINE, headline);
    }

    // Sent, not posted: when this returns, the command has finished, including any dialog it
    // opened.
    static void command(HWND client, USHORT id) { WinSendMsg(client, WM_COMMAND, MPFROMSHORT(id), nullptr); }

    // The next dialog is answered by `drive`, which gets its window.
    static void whenDialog(std::function<void(HWND)> drive)
    {
        // The function is copied into the handler because the dialog opens after this call has
        // returned. Whatever it captured by reference must still live until then.
        pmauto::onDialog([drive](const pmauto::DialogSeen& d) { drive(d.hwnd); });
    }

    static void answerOutput(USHORT button)
    {
        whenDialog([button](HWND dlg) { clickButton(dlg, button); });
    }

    // Counts dialogs opened in this test, whether or not they have been closed since.
    size_t dialogsShown() const { return pmauto::dialogs().size() - dialogsBefore_; }
    size_t dialogsBefore_ = 0;
};

// ---- the writer's bytes --------------------------------------------------------------

TEST_F(OutputTest, QuickPrintWritesTheNoteAsPlainTextWithCrLf)
{
    // The format is an optional heading line, the text with each \n written as \r\n, a line end
    // for the last line and then an empty line. Thus "a\nb" ends in two line ends, while "x\n"
    // ends in three, because its own line end is kept. Empty text still gives the two closing
    // ones.
    struct Case {
        const char* what;
        QByteArray text;
        LONG headline;
        QByteArray expected;
    };
    const Case cases[] = {
        {"two lines, headline", "a\nb", 1, "--- Note #3 ---\r\na\r\nb\r\n\r\n"},
        {"two lines, no headline", "a\nb", 0, "a\r\nb\r\n\r\n"},
        {"empty text", "", 1, "--- Note #3 ---\r\n\r\n\r\n"},
        {"ends in a line end", "x\n", 1, "--- Note #3 ---\r\nx\r\n\r\n\r\n"},
        {"ends in a line end, no headline", "x\n", 0, "x\r\n\r\n\r\n"},
    };
    // The note is loaded empty and each case changes only the edit control, so printing must take
    // its text from the control and not from what was loaded.
    startWith({{3, ""}});
    Note* note = noteAt(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WinSendMsg(note->window->edit, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0x7FFFFFFF));
        WinSendMsg(note->window->edit, MLM_INSERT, MPFROMP(c.text.constData()), nullptr);
        printTo("out.txt", c.headline);
        command(note->window->client, CMD_PRINTQUICK);
        // Each print replaces what the last one wrote.
        EXPECT_EQ(readFile("out.txt"), c.expected) << firstDifference(readFile("out.txt"), c.expected);
    }
    EXPECT_TRUE(pmauto::messageBoxes().empty());
}

TEST_F(OutputTest, PrintSelectedWritesTheNotesInListOrderOnce)
{
    // The numbers 5, 2, 9 are out of order on purpose: output sorted by number would fail.
    startWith({{5, "five"}, {2, "two"}, {9, "nine\nlines"}});
    selectAll();
    for (LONG headline : {1, 0}) {
        SCOPED_TRACE(headline);
        // The dialog opens with these settings in its controls and stores them again on Output, so
        // the headline choice passes through the check box on its way to the writer.
        printTo("all.txt", headline);
        answerOutput(IDC_OUTPUT_OUTPUT);
        command(list()->client, CMD_SEL_PRINT);
        QByteArray expected = headline ? "--- Note #5 ---\r\nfive\r\n\r\n--- Note #2 ---\r\ntwo\r\n\r\n"
                                         "--- Note #9 ---\r\nnine\r\nlines\r\n\r\n"
                                       : "five\r\n\r\ntwo\r\n\r\nnine\r\nlines\r\n\r\n";
        EXPECT_EQ(readFile("all.txt"), expected) << firstDifference(readFile("all.txt"), expected);
    }
    // Only the selected notes, still in list order.
    WinSendMsg(list()->listBox, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(FALSE));
    answerOutput(IDC_OUTPUT_OUTPUT);
    command(list()->client, CMD_SEL_PRINT);
    // No headings here, since the last round of the loop left the headline switched off.
    EXPECT_EQ(readFile("all.txt"), QByteArray("five\r\n\r\nnine\r\nlines\r\n\r\n"));
    EXPECT_TRUE(pmauto::messageBoxes().empty());
}

TEST_F(OutputTest, PrintWithNothingSelectedOpensNothing)
{
    startWith({{1, "one"}});
    // Opening this file for output would empty it. Finding "kept" afterwards shows that it was not
    // even opened, although the dialog was ended with Output.
    writeFile("keep.txt", "kept");
    printTo("keep.txt");
    // LIT_NONE as the row takes the selection off the whole list.
    WinSendMsg(list()->listBox, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_NONE)), MPFROMSHORT(FALSE));
    answerOutput(IDC_OUTPUT_OUTPUT);
    command(list()->client, CMD_SEL_PRINT);
    EXPECT_EQ(dialogsShown(), 1u);   // the dialog was shown
    EXPECT_EQ(readFile("keep.txt"), QByteArray("kept"));
    EXPECT_TRUE(pmauto::messageBoxes().empty());
    // The command must leave the normal pointer behind even when there was nothing to print.
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
}

TEST_F(OutputTest, CancelledDialogPrintsNothing)
{
    startWith({{1, "one"}});
    selectAll();
    printTo("never.txt");
    // Both ways into the dialog are tried: the list's command for the selected notes and the
    // note's own print command.
    for (HWND client : {list()->client, noteAt(0)->window->client}) {
        answerOutput(DID_CANCEL);
        command(client, client == list()->client ? CMD_SEL_PRINT : CMD_PRINTDIALOG);
    }
    EXPECT_EQ(dialogsShown(), 2u);
    EXPECT_FALSE(exists("never.txt"));
}

// Enter presses the push button that has the focus, the default one only
// when the focus is on no push button.
TEST_F(OutputTest, EnterPressesTheFocusedButtonNotAlwaysTheDefault)
{
    struct Case {
        const char* what;
        USHORT focusTo;     // the control Tab walks to before Enter
        bool printed;
    };
    const Case cases[] = {
        {"Enter on Cancel", DID_CANCEL, false},
        {"Enter on Output", IDC_OUTPUT_OUTPUT, true},
        {"Enter in the file name", IDC_OUTPUT_FILENAME, true},
    };
    startWith({{1, "one"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file left by an earlier round would make the check at the end meaningless.
        QFile::remove(QString::fromStdString(path("keys.txt")));
        printTo("keys.txt");
        bool reached = false;
        whenDialog([&c, &reached](HWND d) {
            HWND target = WinWindowFromID(d, c.focusTo);
            // At most 12 presses of Tab, so a control that cannot be reached fails the test
            // instead of looping forever.
            for (int i = 0; i < 12 && WinQueryFocus(HWND_DESKTOP) != target; ++i)
                keyToFocus(Qt::Key_Tab);
            reached = WinQueryFocus(HWND_DESKTOP) == target;
            keyToFocus(Qt::Key_Return);
            if (WinIsWindow(0, d))   // a test that fails must not leave the dialog up
                WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
        });
        command(noteAt(0)->window->client, CMD_PRINTDIALOG);
        EXPECT_TRUE(reached) << "Tab did not reach the control";
        EXPECT_EQ(exists("keys.txt"), c.printed);
    }
}

// ---- failures -----------------------------------------------------------------------------

TEST_F(OutputTest, FailuresShowTheirMessageAndWriteNothing)
{
    // Each case fails at a different point. The device list has rows 0 to 4, with NUL in row 4, so
    // 7 and -1 name no device and lead to opening an empty name, errno 2. /dev/full opens normally
    // and fails only when written to, hence "write" instead of "open" in its message.
    struct Case {
        const char* what;
        LONG style;
        const char* file;
        LONG device;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"device NUL", 1, "x.txt", 4, "DEVICE ERROR", "Device \"NUL\" is full! ;-)"},
        {"missing directory", 0, "nodir/x.txt", 0, "FILE ERROR", "Could not open file/device \"nodir/x.txt\" (errno=2)."},
        {"empty name", 0, "", 0, "FILE ERROR", "Could not open file/device \"\" (errno=2)."},
        {"a directory", 0, ".", 0, "FILE ERROR", "Could not open file/device \".\" (errno=21)."},
        {"device index 7", 1, "x.txt", 7, "FILE ERROR", "Could not open file/device \"\" (errno=2)."},
        {"device index -1", 1, "x.txt", -1, "FILE ERROR", "Could not open file/device \"\" (errno=2)."},
        {"disk full", 0, "/dev/full", 0, "FILE ERROR",
         "Could not write file/device \"/dev/full\": No space left on device (errno=28)."},
    };
    startWith({{1, "one"}});
    selectAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first pass prints straight from the profile. The second goes through the dialog,
        // which writes its controls back to the profile before printing, and must end in the same
        // message.
        for (bool fromList : {false, true}) {
            pmauto::clearMessageBoxes();
            g_profile->setNumber(SET_PRINT_STYLE, c.style);
            g_profile->setString(SET_PRINT_FILENAME, c.file);
            g_profile->setNumber(SET_PRINT_DEVICE, c.device);
            if (fromList) {
                // The dialog stores what it shows: set the controls as the case says.
                whenDialog([&c](HWND dlg) {
                    WinSetWindowText(WinWindowFromID(dlg, IDC_OUTPUT_FILENAME), c.file);
                    // As a USHORT, -1 is LIT_NONE and clears the selection.
                    WinSendDlgItemMsg(dlg, IDC_OUTPUT_DEVICELIST, LM_SELECTITEM,
                                      MPFROMSHORT(static_cast<USHORT>(c.device)), MPFROMSHORT(TRUE));
                    clickButton(dlg, IDC_OUTPUT_OUTPUT);
                });
                command(list()->client, CMD_SEL_PRINT);
            } else {
                command(noteAt(0)->window->client, CMD_PRINTQUICK);
            }
            // Exactly one box: a failed open must not be followed by further messages about
            // writing or closing. ASSERT also protects the [0] below from an empty list.
            ASSERT_EQ(pmauto::messageBoxes().size(), 1u);
            EXPECT_EQ(pmauto::messageBoxes()[0].title, c.title);
            EXPECT_EQ(pmauto::messageBoxes()[0].text, c.text);
            EXPECT_EQ(pmauto::messageBoxes()[0].style, MB_OK | MB_ERROR | MB_MOVEABLE);
        }
    }
    // The device cases carry this file name in the profile, but with style 1 it must not be used.
    EXPECT_FALSE(exists("x.txt"));
    // A missing directory is reported, not created.
    EXPECT_FALSE(exists("nodir"));
    EXPECT_EQ(store()->count, 1);
}

TEST_F(OutputTest, WaitPointerLastsTheCommandAndEndsAlsoOnAFailedOpen)
{
    startWith({{1, "one"}});
    selectAll();
    // The open has to fail, because the message box it raises gives the test a moment to look at
    // the pointer while the command is still running.
    printTo("nodir/x.txt");
    HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    HPOINTER during = 0;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Only records what it sees; the comparisons follow after the command. Both the Presentation
    // Manager pointer and Qt's override cursor are read, as the user sees the second one.
    pmauto::onMessageBox([&](const pmauto::MessageBoxSeen&) {
        during = WinQueryPointer(HWND_DESKTOP);
        // overrideCursor() is null when none is set, so it is tested before its shape is read.
        shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        return ULONG(MBID_OK);
    });
    answerOutput(IDC_OUTPUT_OUTPUT);
    command(list()->client, CMD_SEL_PRINT);
    EXPECT_EQ(during, wait);
    EXPECT_EQ(shape, Qt::WaitCursor);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    // Qt keeps override cursors on a stack. Null shows that each one set was also taken off again,
    // on the path of a failed open too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OutputTest, NulAsAFileNameIsTheBitBucket)
{
    startWith({{1, "one"}});
    // These three spellings must be taken as the device whatever their case. If one were treated
    // as a file name, a file would turn up in the directory listing below.
    for (const char* name : {"NUL", "nul", "Nul"}) {
        SCOPED_TRACE(name);
        printTo(name);
        command(noteAt(0)->window->client, CMD_PRINTQUICK);
    }
    EXPECT_TRUE(pmauto::messageBoxes().empty());
    emptyDir();     // the notes file is written at the end; nothing else may be there now
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    // With a directory it is a file like any other.
    printTo("./NUL");
    command(noteAt(0)->window->client, CMD_PRINTQUICK);
    EXPECT_EQ(readFile("NUL"), QByteArray("--- Note #1 ---\r\none\r\n\r\n"));
}

TEST_F(OutputTest, APrinterThatRefusesTheJobIsReportedInItsOwnWords)
{
    // lp of our own, first on the PATH: it takes the job, then says what a
    // queue that refuses it says and ends as the case says.
    struct Case {
        const char* what;
        const char* afterTheJob;
        const char* text;   // "": no message
    };
    // The message takes the first line of standard error that is not blank, without its line end:
    // "\n  \nlp: Error ...\r\n" gives "lp: Error ...". The second line of the first case is
    // dropped. The exit status decides whether there is a message at all, so the last case stays
    // quiet although it wrote to standard error. In "killed" the shell kills itself, which gives a
    // signal instead of a status.
    const Case cases[] = {
        {"a refusal on standard error",
         "echo 'lp: Destination \"office\" is not accepting jobs.' >&2; echo 'a second line' >&2; exit 1",
         "Could not write file/device \"PRN\": lp: Destination \"office\" is not accepting jobs."},
        {"blank lines before it", "printf '\\n  \\nlp: Error - no default destination\\r\\n' >&2; exit 1",
         "Could not write file/device \"PRN\": lp: Error - no default destination"},
        {"nothing said", "exit 1", "Could not write file/device \"PRN\": lp ended with status 1 without saying why."},
        {"nothing said, another status", "exit 3",
         "Could not write file/device \"PRN\": lp ended with status 3 without saying why."},
        {"killed", "kill -9 $$", "Could not write file/device \"PRN\": lp was ended by signal 9 without saying why."},
        {"said something and took the job", "echo 'lp: request id is office-12' >&2; exit 0", ""},
    };
    QDir(dir_.path()).mkdir("bin");
    // PATH may be unset, and a std::string must not be built from a null pointer. The value is
    // copied because the setenv() below may invalidate what getenv() returned.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The test's directory comes first so that its lp is found before a real one. The old path
    // stays behind it because the script still needs cat.
    setenv("PATH", (path("bin") + ":" + oldPath).c_str(), 1);
    // The script reads this variable to know where to put the job.
    setenv("LP_DIR", dir_.path().toLocal8Bit().constData(), 1);
    startWith({{4, "four"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pmauto::clearMessageBoxes();
        // Without this, a job from the previous case could pass for one that was not sent.
        std::remove(path("job").c_str());
        // cat reads the job to its end before the case's own commands run, so the refusal comes
        // only after everything has been sent.
        writeFile("bin/lp", QByteArray("#!/bin/sh\ncat > \"$LP_DIR/job\"\n") + c.afterTheJob + "\n");
        // lp has to be executable to be run from the PATH.
        QFile::setPermissions(QString::fromStdString(path("bin/lp")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        g_profile->setNumber(SET_PRINT_STYLE, 1);
        // Row 0 is PRN, the device whose output goes to lp.
        g_profile->setNumber(SET_PRINT_DEVICE, 0);
        command(noteAt(0)->window->client, CMD_PRINTQUICK);
        // The whole job reaches lp in each case, also when lp then refuses it.
        EXPECT_EQ(readFile("job"), QByteArray("--- Note #4 ---\r\nfour\r\n\r\n"));
        // An empty expected text stands for a job that was taken, where no message may appear.
        if (!*c.text) {
            EXPECT_TRUE(pmauto::messageBoxes().empty());
            continue;
        }
        ASSERT_EQ(pmauto::messageBoxes().size(), 1u);
        EXPECT_EQ(pmauto::messageBoxes()[0].title, "FILE ERROR");
        EXPECT_EQ(pmauto::messageBoxes()[0].text, c.text);
    }
    setenv("PATH", oldPath.c_str(), 1);
}

// ---- the dialog --------------------------------------------------------------------------------

struct DialogView {
    USHORT file, device, headline;
    std::string name;
    SHORT row;
    std::string rowText;
};

// Copies the state of the controls into plain values, because the checks run after the dialog has
// closed and its windows are gone.
DialogView viewOf(HWND dlg)
{
    HWND combo = WinWindowFromID(dlg, IDC_OUTPUT_DEVICELIST);
    return {checkOf(dlg, IDC_OUTPUT_FILE), checkOf(dlg, IDC_OUTPUT_DEVICE), checkOf(dlg, IDC_OUTPUT_HEADLINE),
            textOf(WinWindowFromID(dlg, IDC_OUTPUT_FILENAME)), rowOf(dlg), textOf(combo)};
}

TEST_F(OutputTest, FirstUseShowsTheDefaults)
{
    startWith({{1, "one"}});
    DialogView v{};
    int rows = 0;
    USHORT focus = 0;
    whenDialog([&](HWND dlg) {
        v = viewOf(dlg);
        rows = SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDC_OUTPUT_DEVICELIST, LM_QUERYITEMCOUNT, nullptr, nullptr));
        // Compares by ID rather than by handle, since the window is gone when the check is made.
        focus = WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
        EXPECT_FALSE(LONGFROMMR(WinSendDlgItemMsg(dlg, IDC_OUTPUT_DEVICELIST, CBM_ISLISTSHOWING, nullptr, nullptr)));
        EXPECT_EQ(textOf(dlg), "Print/output note(s)");
        // Owned by the desktop: the notes and the list stay usable.
        EXPECT_EQ(WinQueryWindow(dlg, QW_OWNER), HWND_DESKTOP);
        EXPECT_TRUE(WinIsWindowEnabled(list()->client));
        EXPECT_TRUE(WinIsWindowEnabled(noteAt(0)->window->client));
        keyToFocus(Qt::Key_Escape);
    });
    // Called directly, so no command is involved and nothing gets printed. run() returns only when
    // the handler has ended the dialog: 1 after Output, 0 after Escape.
    EXPECT_EQ(store()->outputDialog->run(), 0);
    EXPECT_EQ(v.file, 1);
    EXPECT_EQ(v.device, 0);
    EXPECT_EQ(v.headline, 1);
    EXPECT_EQ(v.name, "velko.txt");
    EXPECT_EQ(v.row, 0);
    EXPECT_EQ(v.rowText, "PRN (The default printer, usually LPT1)");
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(focus, IDC_OUTPUT_FILE);
    // The object outlives its window, so the handle has to be back at 0 once the dialog is closed.
    EXPECT_EQ(store()->outputDialog->hwnd, 0u);
}

TEST_F(OutputTest, EveryWayOfEndingStoresTheControls)
{
    struct Case {
        const char* what;
        std::function<void(HWND)> end;
        int result;
    };
    // Cancel, Escape and Close store the controls just as Output and Enter do. Only the result
    // differs: 1 allows printing, 0 does not.
    const Case cases[] = {
        {"Output", [](HWND d) { clickButton(d, IDC_OUTPUT_OUTPUT); }, 1},
        {"Enter", [](HWND d) { sendKey(WinWindowFromID(d, IDC_OUTPUT_FILENAME), Qt::Key_Return); }, 1},
        {"Cancel", [](HWND d) { clickButton(d, DID_CANCEL); }, 0},
        {"Escape", [](HWND) { keyToFocus(Qt::Key_Escape); }, 0},
        {"system menu Close", [](HWND d) { WinSendMsg(d, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr); }, 0},
    };
    startWith({{1, "one"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from the defaults, otherwise the values stored by the previous one
        // would already look changed.
        g_profile->resetAll();
        DialogView second{};
        whenDialog([&c](HWND d) {
            // The user changes every control.
            clickButton(d, IDC_OUTPUT_DEVICE);
            // The headline is on by default, so this click switches it off.
            clickButton(d, IDC_OUTPUT_HEADLINE);
            WinSetWindowText(WinWindowFromID(d, IDC_OUTPUT_FILENAME), "changed.txt");
            // Index 4 is the last of the five rows, far from the default row 0.
            pmcore::widgetOf(WinWindowFromID(d, IDC_OUTPUT_DEVICELIST))->findChild<QComboBox*>()->setCurrentIndex(4);
            c.end(d);
        });
        EXPECT_EQ(store()->outputDialog->run(), c.result);
        EXPECT_EQ(g_profile->getNumber(SET_PRINT_STYLE), 1);
        EXPECT_EQ(g_profile->getNumber(SET_PRINT_DEVICE), 4);
        EXPECT_EQ(g_profile->getFlag(SET_PRINT_HEADLINE), 0);
        EXPECT_STREQ(g_profile->getString(SET_PRINT_FILENAME), "changed.txt");
        // The next opening shows them; closing it returns 0 whatever the last run did.
        whenDialog([&second](HWND d) {
            second = viewOf(d);
            WinSendMsg(d, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
        });
        EXPECT_EQ(store()->outputDialog->run(), 0);
        EXPECT_EQ(second.file, 0);
        EXPECT_EQ(second.device, 1);
        EXPECT_EQ(second.headline, 0);
        EXPECT_EQ(second.name, "changed.txt");
        EXPECT_EQ(second.row, 4);
    }
    // Nothing is printed by the dialog itself.
    EXPECT_FALSE(exists("changed.txt"));
}

TEST_F(OutputTest, TheFieldKeeps260CharactersAndTakesNoMore)
{
    startWith({{1, "one"}});
    // 256 letters and ".txt" make 260, exactly the field's limit.
    std::string name = std::string(256, 'n') + ".txt";
    g_profile->setString(SET_PRINT_FILENAME, name.c_str());
    std::string shown;
    whenDialog([&](HWND d) {
        HWND field = WinWindowFromID(d, IDC_OUTPUT_FILENAME);
        shown = textOf(field);
        auto* edit = qobject_cast<QLineEdit*>(pmcore::widgetOf(field));
        EXPECT_EQ(edit->selectedText().size(), 260);     // all of it selected
        // Moves the cursor to the end and drops the selection. Without this the typed x would
        // replace the whole selected name instead of testing the limit.
        edit->end(false);
        sendKey(field, Qt::Key_X, Qt::NoModifier, "x");
        clickButton(d, IDC_OUTPUT_OUTPUT);
    });
    EXPECT_EQ(store()->outputDialog->run(), 1);
    EXPECT_EQ(shown, name);
    // The name comes back whole and without the x: neither the field nor the profile has cut it.
    EXPECT_EQ(g_profile->getString(SET_PRINT_FILENAME), name);
}

TEST_F(OutputTest, ADeviceOutsideTheListSelectsNoRowAndStoresMinusOne)
{
    startWith({{1, "one"}});
    selectAll();
    g_profile->setNumber(SET_PRINT_STYLE, 1);
    // The last row is 4, so 9 cannot be shown.
    g_profile->setNumber(SET_PRINT_DEVICE, 9);
    SHORT row = 0;
    whenDialog([&](HWND d) {
        row = rowOf(d);
        clickButton(d, IDC_OUTPUT_OUTPUT);
    });
    command(list()->client, CMD_SEL_PRINT);
    EXPECT_EQ(row, LIT_NONE);
    // The dialog stores what it shows, so the 9 is replaced by -1 for "no row". Printing then has
    // an empty device name to open, which gives the errno=2 message below.
    EXPECT_EQ(g_profile->getNumber(SET_PRINT_DEVICE), -1);
    ASSERT_EQ(pmauto::messageBoxes().size(), 1u);
    EXPECT_EQ(pmauto::messageBoxes()[0].title, "FILE ERROR");
    EXPECT_EQ(pmauto::messageBoxes()[0].text, "Could not open file/device \"\" (errno=2).");
}

TEST_F(OutputTest, FindPicksAFileOrLeavesTheTypedName)
{
    startWith({{1, "one"}});
    // Only "picked.txt" is typed into the file dialog, but the field must end up with the absolute
    // path.
    const std::string picked = QFileInfo(QString::fromStdString(path("picked.txt"))).absoluteFilePath().toStdString();
    struct Case {
        bool pick;
        std::string field;     // in the field after the file dialog
        std::string stored;    // Print/Filename at once, before the dialog ends
    };
    // Cancelling the file dialog leaves the typed name in the field and the old one in the
    // profile. A pick changes both at once, without waiting for the output dialog to end.
    const Case cases[] = {{false, "typed.txt", "velko.txt"}, {true, picked, picked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        g_profile->resetAll();
        pmauto::FileDialogSeen seen{};
        // Set by the dialog handler before it clicks Find, so the file dialog's handler can
        // already compare the owner with it.
        HWND outputDialog = 0;
        pmauto::onFileDialog([&](const pmauto::FileDialogSeen& s, QWidget* w) {
            seen = s;
            auto* fd = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(fd);
            EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(fd->directory().absolutePath(), QDir::currentPath());
            EXPECT_EQ(fd->parentWidget(), pmcore::widgetOf(outputDialog));
            // Centred on the output dialog, with its file list usable.
            QPoint centre = pmcore::widgetOf(outputDialog)->frameGeometry().center();
            // Two pixels are allowed in total, because centring halves sizes that may be odd.
            EXPECT_LE((fd->frameGeometry().center() - centre).manhattanLength(), 2);
            for (auto* view : fd->findChildren<QAbstractItemView*>())
                EXPECT_TRUE(view->isEnabled());
            // "fileNameEdit" is the object name inside Qt's own file dialog, so this works only
            // while that one is used and not the desktop's native dialog.
            auto* nameEdit = fd->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(nameEdit);
            EXPECT_EQ(nameEdit->text(), "velko.txt");
            auto* buttons = fd->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            if (c.pick) {
                nameEdit->setText("picked.txt");
                buttons->button(QDialogButtonBox::Save)->click();
            } else {
                buttons->button(QDialogButtonBox::Cancel)->click();
            }
        });
        std::string field, stored;
        whenDialog([&](HWND d) {
            outputDialog = d;
            WinSetWindowText(WinWindowFromID(d, IDC_OUTPUT_FILENAME), "typed.txt");
            // The file dialog opens and closes within this click. The two reads after it therefore
            // see its effect while the output dialog is still open.
            clickButton(d, IDC_OUTPUT_FIND);
            field = textOf(WinWindowFromID(d, IDC_OUTPUT_FILENAME));
            stored = g_profile->getString(SET_PRINT_FILENAME);
            clickButton(d, DID_CANCEL);
        });
        EXPECT_EQ(store()->outputDialog->run(), 0);
        EXPECT_EQ(seen.title, "Select output file");
        EXPECT_EQ(seen.startName, "velko.txt");     // the stored name, not the typed one
        EXPECT_EQ(seen.flags, FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB);
        EXPECT_EQ(seen.owner, outputDialog);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(g_profile->getString(SET_PRINT_FILENAME), c.field);   // Cancel stores the field
    }
    // Picking a name for output must not create the file.
    EXPECT_FALSE(exists("picked.txt"));
}

TEST_F(OutputTest, ASecondPrintCommandShowsTheOpenDialog)
{
    startWith({{1, "one"}});
    printTo("out.txt");
    // -1 tells a handler that never ran from one that found the window hidden.
    int inner = -1;
    whenDialog([&](HWND d) {
        // Removed first, so that the command below cannot run this handler again from inside
        // itself.
        pmauto::onDialog(nullptr);
        // Has to return at once, although the first dialog is still waiting. A second dialog would
        // show in the count of dialogs below.
        command(noteAt(0)->window->client, CMD_PRINTDIALOG);
        inner = WinIsWindowVisible(d);
        clickButton(d, DID_CANCEL);
    });
    command(noteAt(0)->window->client, CMD_PRINTDIALOG);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(dialogsShown(), 1u);
    EXPECT_FALSE(exists("out.txt"));
}

TEST_F(OutputTest, ANoteDeletedWhileItsDialogIsOpenIsNotPrinted)
{
    startWith({{1, "one"}, {2, "two"}});
    printTo("out.txt");
    // The client's handle is fetched now because the Note object is gone after the delete command,
    // and the pointer must not be used from then on.
    Note* first = noteAt(0);
    HWND firstClient = first->window->client;
    whenDialog([&](HWND d) {
        command(firstClient, CMD_CLOSEDELETE);
        clickButton(d, IDC_OUTPUT_OUTPUT);
    });
    // The note is deleted while its own print command is still waiting for the dialog. Output then
    // asks for printing, and the command has to notice that the note no longer exists before it
    // touches it.
    command(firstClient, CMD_PRINTDIALOG);
    EXPECT_EQ(store()->count, 1);
    EXPECT_FALSE(exists("out.txt"));
    EXPECT_TRUE(pmauto::messageBoxes().empty());
}

TEST_F(OutputTest, TheProgramEndingWhileTheDialogIsOpenPrintsNothing)
{
    startWith({{1, "one"}});
    printTo("out.txt");
    // A logout closes the main window, which saves and ends the program.
    whenDialog([this](HWND) { WinPostMsg(list()->client, WM_CLOSE, nullptr, nullptr); });
    // The handler does not answer the dialog, it only posts the close. The dialog's own message
    // loop must pick that up and end, or this call would never return.
    command(noteAt(0)->window->client, CMD_PRINTDIALOG);
    EXPECT_FALSE(exists("out.txt"));
    EXPECT_EQ(store()->outputDialog->hwnd, 0u);
    EXPECT_TRUE(pmauto::quitPosted());   // still there for the main loop
    shutdown();
}

// ---- the product information box ---------------------------------------------------------------

TEST_F(OutputTest, ProductInformationClosesOnOkEnterAndEscapeAndIsModal)
{
    startWith({{1, "one"}});
    struct Way {
        const char* what;
        std::function<void(HWND)> close;
    };
    const Way ways[] = {
        {"Ok", [](HWND d) { clickButton(d, IDC_ABOUT_OK); }},
        {"Enter", [](HWND) { keyToFocus(Qt::Key_Return); }},
        {"Escape", [](HWND) { keyToFocus(Qt::Key_Escape); }},
    };
    // Both menus offer the command, and the box must belong to the window it was called from.
    for (HWND owner : {list()->client, noteAt(0)->window->client}) {
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(w.what) + (owner == list()->client ? " from the list" : " from a note"));
            pmauto::DialogSeen seen{};
            // Starts as TRUE, so a handler that never ran fails the check for a disabled owner.
            BOOL ownerEnabled = TRUE;
            std::string name;
            whenDialog([&](HWND d) {
                // While the handler runs, the newest entry in the record is this box.
                seen = pmauto::dialogs().back();
                ownerEnabled = WinIsWindowEnabled(owner);
                name = textOf(WinWindowFromID(d, IDC_ABOUT_NAME));
                w.close(d);
            });
            command(owner, CMD_PRODUCTINFO);
            EXPECT_EQ(seen.id, ID_ABOUTDIALOG);
            EXPECT_EQ(seen.owner, owner);
            EXPECT_EQ(seen.title, "About \"Velko\"");
            EXPECT_EQ(name, "Velko 0.75");
            // Unlike the output dialog, this one locks its owner while it is open, and the owner
            // has to be usable again afterwards.
            EXPECT_FALSE(ownerEnabled);
            EXPECT_TRUE(WinIsWindowEnabled(owner));
            EXPECT_FALSE(WinIsWindow(0, seen.hwnd));
        }
    }
    // Two owners with three ways of closing each make six boxes, so no command opened a second
    // one.
    EXPECT_EQ(dialogsShown(), 6u);
}

}  // namespace
