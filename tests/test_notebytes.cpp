// Every byte of a note's text, zero bytes, CRs and invalid UTF-8 included,
// comes back exactly: through the load, the edit control, an edit, a new
// edit control, the save and the output writer, and through the real
// program ended by SIGTERM.
#include "support/notesfile.h"
#include "support/velkoapp.h"
#include "support/xsession.h"

#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>

namespace {

struct ByteCase {
    const char* what;
    QByteArray bytes;
};

QByteArray bytes(const char* s, size_t n) { return QByteArray(s, static_cast<qsizetype>(n)); }

const ByteCase kCases[] = {
    {"a zero byte at the start", bytes("\0after", 6)},
    {"a zero byte in the middle", bytes("before\0after", 12)},
    {"a zero byte at the end", bytes("before\0", 7)},
    {"zero bytes only", bytes("\0\0\0", 3)},
    {"a zero byte beside CRs", bytes("a\r\0\r\nb\0\r", 8)},
    {"a zero byte before a line end", bytes("one\0\ntwo", 8)},
    {"invalid UTF-8", bytes("\xc3\x28 \xff\xfe \x80 \xe2\x82", 11)},
    {"invalid UTF-8 beside a zero byte", bytes("\xff\0\xc3", 3)},
    {"the character the mark of a zero byte is drawn with", bytes("\xF4\x8F\xBC\x80\0", 5)},
    {"the note that lost its tail", bytes("nonutf8 \xc3\x28 \xff\xfe \x00 after nul\r\nline2", 33)},
};

QByteArray fileWith(const QByteArray& text)
{
    return NotesFileBuilder().signature().appearance(AppearanceFields{}).note(6, plainNote(60, 200, 220, 150), text).bytes();
}

// The text as the output writer's text mode gives it: every LF as CR LF.
QByteArray printed(const QByteArray& text)
{
    QByteArray out = "--- Note #6 ---\r\n";
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out + "\r\n\r\n";
}

class NoteBytesTest : public VelkoAppTest {
protected:
    Note* only() const
    {
        for (Note* note : store()->slots)
            if (note)
                return note;
        return nullptr;
    }
    static void command(Note* note, USHORT id) { WinSendMsg(note->window->client, WM_COMMAND, MPFROMSHORT(id), nullptr); }
};

TEST_F(NoteBytesTest, EveryByteComesBackThroughLoadEditAndSave)
{
    for (const ByteCase& c : kCases) {
        SCOPED_TRACE(c.what);
        emptyDir();
        pmauto::clearMessageBoxes();
        writeFile("velko.not", fileWith(c.bytes));
        start();
        Note* note = only();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(QByteArray::fromStdString(text(note)), c.bytes);

        // Saved unchanged: the same file, byte for byte.
        ASSERT_TRUE(store()->save(nullptr)) << store()->lastSaveError;
        EXPECT_EQ(readFile("velko.not"), fileWith(c.bytes)) << firstDifference(readFile("velko.not"), fileWith(c.bytes));

        // Typed into at both ends, then the edit control built anew (a
        // scroll bar switched on), then saved: the bytes in between stay.
        WinSendMsg(note->window->edit, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
        typeInto(note, "<");
        WinSendMsg(note->window->edit, MLM_SETSEL, MPFROMLONG(0x7FFFFFFF), MPFROMLONG(0x7FFFFFFF));
        typeInto(note, ">");
        command(note, CMD_VSCROLL);
        ASSERT_TRUE(note->window->verticalScrollBar);
        const QByteArray edited = "<" + c.bytes + ">";
        EXPECT_EQ(QByteArray::fromStdString(text(note)), edited);
        ASSERT_TRUE(store()->save(nullptr)) << store()->lastSaveError;
        const QByteArray saved = readFile("velko.not");
        EXPECT_TRUE(saved.endsWith(NotesFileBuilder().u32(uint32_t(edited.size())).raw(edited).bytes()))
            << firstDifference(saved.right(edited.size() + 4), edited);

        // And the next start shows them all again.
        restart();
        ASSERT_NE(only(), nullptr);
        EXPECT_EQ(QByteArray::fromStdString(text(only())), edited);
        EXPECT_TRUE(pmauto::messageBoxes().empty());
        shutdown();
    }
}

TEST_F(NoteBytesTest, TheOutputWriterWritesEveryByte)
{
    for (const ByteCase& c : kCases) {
        SCOPED_TRACE(c.what);
        emptyDir();
        writeFile("velko.not", fileWith(c.bytes));
        start();
        ASSERT_NE(only(), nullptr);
        g_profile->setNumber(SET_PRINT_STYLE, 0);
        g_profile->setString(SET_PRINT_FILENAME, "out.txt");
        g_profile->setFlag(SET_PRINT_HEADLINE, 1);
        command(only(), CMD_PRINTQUICK);
        EXPECT_TRUE(pmauto::messageBoxes().empty());
        EXPECT_EQ(readFile("out.txt"), printed(c.bytes)) << firstDifference(readFile("out.txt"), printed(c.bytes));
        shutdown();
    }
}

TEST_F(NoteBytesTest, TheRealProgramEndedBySigtermSavesTheTextWhole)
{
    const QByteArray text = kCases[std::size(kCases) - 1].bytes;
    writeFile("velko.not", fileWith(text));
    QProcess velko;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    velko.setProcessEnvironment(env);
    velko.setWorkingDirectory(dir_.path());
    velko.setProcessChannelMode(QProcess::ForwardedChannels);
    velko.start(VELKO_PATH, {});
    ASSERT_TRUE(velko.waitForStarted(10000));
    // SIGTERM closes the program as "Exit" does once its handler is in
    // place, even while it is still starting.
    QDeadlineTimer ready(20000);
    while (!catchesSigterm(velko.processId()) && !ready.hasExpired() && velko.state() == QProcess::Running)
        velko.waitForFinished(20);
    ::kill(pid_t(velko.processId()), SIGTERM);
    ASSERT_TRUE(velko.waitForFinished(30000));
    EXPECT_EQ(velko.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velko.exitCode(), 0);
    const QByteArray saved = readFile("velko.not");
    EXPECT_TRUE(saved.endsWith(NotesFileBuilder().u32(uint32_t(text.size())).raw(text).bytes()))
        << firstDifference(saved.right(text.size() + 4), text);
}

}  // namespace
