// The notes file through the real program: start-up, windows, saving.
#include "support/notesfile.h"
#include "support/velkoapp.h"

#include "note/note.h"
#include "note/noteappearance.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/kernel/wincore.h"
#include "platform/pm.h"
#include "store/notestore.h"

#include <QDir>

namespace {

class NotesFileTest : public VelkoAppTest {
protected:
    Note* noteNumbered(USHORT n) const
    {
        for (Note* note : store()->slots)
            if (note && note->number == n)
                return note;
        return nullptr;
    }
    QStringList damagedCopies() const
    {
        return QDir(dir_.path()).entryList({"velko.not.damaged-*"}, QDir::Files | QDir::Hidden);
    }
};

AppearanceFields builtInDefaults() { return AppearanceFields{}; }

TEST_F(NotesFileTest, FirstStartCreatesThe85ByteFile)
{
    start();
    QByteArray expected = NotesFileBuilder().signature().appearance(builtInDefaults()).bytes();
    ASSERT_EQ(expected.size(), 85);
    EXPECT_EQ(readFile("velko.not"), expected);
    EXPECT_EQ(store()->count, 0);
    EXPECT_TRUE(pmauto::messageBoxes().empty());
}

TEST_F(NotesFileTest, StoredNotesComeBackWithEverythingAndAreWrittenBackByteForByte)
{
    AppearanceFields a = plainNote(40, 300, 220, 150);
    a.verticalScrollBar = 1;
    a.wordWrap = 1;
    a.autoHide = 1;
    a.reservedFlag = 77;
    a.backgroundColor = 0x00336699;
    a.foregroundColor = 0x00FFEEDD;
    a.font = "10.Courier";
    AppearanceFields b = plainNote(500, 20, 180, 120);
    b.horizontalScrollBar = 1;
    AppearanceFields defaults = builtInDefaults();
    defaults.font = "9.Helv";
    QByteArray file = NotesFileBuilder()
                          .signature()
                          .appearance(defaults)
                          .note(5, a, "Shopping\nmilk\r\n\xc3\xa4pfel\t\xff")
                          .note(9, b, "")
                          .bytes();
    writeFile("velko.not", file);
    start();

    ASSERT_EQ(store()->count, 2);
    Note* five = noteNumbered(5);
    Note* nine = noteNumbered(9);
    ASSERT_TRUE(five && nine);
    char title[64];
    WinQueryWindowText(five->window->frame, sizeof(title), title);
    EXPECT_STREQ(title, "Note #5");
    WinQueryWindowText(nine->window->frame, sizeof(title), title);
    EXPECT_STREQ(title, "Note #9");
    SWP swp;
    WinQueryWindowPos(five->window->frame, &swp);
    EXPECT_EQ(std::vector<LONG>({swp.x, swp.y, swp.cx, swp.cy}), std::vector<LONG>({40, 300, 220, 150}));
    EXPECT_EQ(five->window->verticalScrollBar, 1);
    EXPECT_EQ(five->window->wordWrap, 1);
    EXPECT_EQ(five->window->autoHide, 1);
    EXPECT_EQ(five->window->reservedFlag, 77);
    EXPECT_EQ(nine->window->horizontalScrollBar, 1);
    ULONG bg = 0, fg = 0;
    char font[64] = "";
    five->window->queryAppearance(&bg, &fg, font);
    EXPECT_EQ(bg, 0x00336699u);
    EXPECT_EQ(fg, 0x00FFEEDDu);
    EXPECT_STREQ(font, "10.Courier");
    EXPECT_EQ(text(five), "Shopping\nmilk\r\n\xc3\xa4pfel\t\xff");
    EXPECT_EQ(text(nine), "");
    EXPECT_EQ(listEntries(), (std::vector<std::string>{"Shopping", ""}));

    ASSERT_TRUE(store()->save(nullptr));
    EXPECT_EQ(firstDifference(readFile("velko.not"), file), "equal");
    // The next new note takes the smallest free number.
    EXPECT_EQ(store()->newNote()->number, 0);
}

TEST_F(NotesFileTest, RecordsThatEndEarlyKeepTheNotesBeforeThem)
{
    AppearanceFields a = plainNote(10, 10, 100, 100);
    QByteArray one = NotesFileBuilder().signature().appearance(builtInDefaults()).note(1, a, "first").bytes();
    QByteArray twoFull = NotesFileBuilder().note(2, a, "second note").bytes();
    struct Case {
        const char* what;
        int keep;   // bytes of the second record that remain
    } cases[] = {{"one byte of the number", 1}, {"inside the window state", 20},
                 {"after the window state", 68}, {"inside the text length", 70},
                 {"inside the text", int(twoFull.size()) - 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyDir();
        writeFile("velko.not", one + twoFull.left(c.keep));
        pmauto::clearMessageBoxes();
        start();
        EXPECT_EQ(store()->count, 1);
        EXPECT_EQ(listEntries(), std::vector<std::string>{"first"});
        EXPECT_EQ(boxTitles(), std::vector<std::string>{"NOTES FILE ERROR"});
        ASSERT_EQ(damagedCopies().size(), 1);
        EXPECT_EQ(readFile(damagedCopies()[0].toStdString()), one + twoFull.left(c.keep));
        shutdown();
    }
}

TEST_F(NotesFileTest, TextLongerThanTheFileAllocatesNothingAndEndsTheLoad)
{
    AppearanceFields a = plainNote(10, 10, 100, 100);
    QByteArray file = NotesFileBuilder()
                          .signature()
                          .appearance(builtInDefaults())
                          .note(1, a, "kept")
                          .u16(2)
                          .appearance(a)
                          .u32(0xFFFFFFF0u)
                          .raw("short")
                          .bytes();
    writeFile("velko.not", file);
    start();
    EXPECT_EQ(store()->count, 1);
    EXPECT_EQ(damagedCopies().size(), 1);
}

TEST_F(NotesFileTest, HugeFontLengthsAreSkippedAndTheRecordStaysAligned)
{
    AppearanceFields a = plainNote(10, 10, 100, 100);
    a.font = std::string(63, 'F') + std::string(200, 'x');
    QByteArray file =
        NotesFileBuilder().signature().appearance(a).note(3, a, "after a long font").note(4, a, "next").bytes();
    writeFile("velko.not", file);
    start();
    ASSERT_EQ(store()->count, 2);
    EXPECT_EQ(listEntries(), (std::vector<std::string>{"after a long font", "next"}));
    EXPECT_STREQ(store()->defaultAppearance->fontNameSize, std::string(63, 'F').c_str());
    EXPECT_TRUE(pmauto::messageBoxes().empty());
}

TEST_F(NotesFileTest, HugeOrNegativeGeometryIsKeptWithinBounds)
{
    AppearanceFields huge = plainNote(0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF);
    AppearanceFields negative = plainNote(10, 10, -500, -1);
    writeFile("velko.not", NotesFileBuilder().signature().appearance(huge).note(1, huge, "big").note(2, negative, "small").bytes());
    start();
    ASSERT_EQ(store()->count, 2);
    LONG deskCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), deskCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    SWP swp;
    WinQueryWindowPos(store()->slots[0]->window->frame, &swp);
    // The rectangle kept for the note stays in PM's 16-bit range, so that
    // nothing derived from it overflows.
    EXPECT_EQ(swp.x, 32767);
    EXPECT_EQ(swp.y, -32768);
    EXPECT_EQ(swp.cx, 32767);
    EXPECT_EQ(swp.cy, 32767);
    // Drawn into a buffer of its size, a window far beyond the screen would
    // take gigabytes: it is shown at the screen's size.
    QWidget* big = pmcore::widgetOf(store()->slots[0]->window->frame);
    ASSERT_NE(big, nullptr);
    EXPECT_LE(big->width(), deskCx);
    EXPECT_LE(big->height(), deskCy);
    WinQueryWindowPos(store()->slots[1]->window->frame, &swp);
    EXPECT_GE(swp.cx, 0);
    EXPECT_GE(swp.cy, 0);
    Note* fresh = store()->newNote();
    QWidget* w = pmcore::widgetOf(fresh->window->frame);
    ASSERT_NE(w, nullptr);
    EXPECT_LE(w->width(), deskCx);
}

TEST_F(NotesFileTest, SixHundredRecordsLoad512AndTheFileIsKept)
{
    NotesFileBuilder b;
    b.signature().appearance(builtInDefaults());
    AppearanceFields a = plainNote(10, 10, 60, 40);
    for (int i = 0; i < 600; ++i)
        b.note(uint16_t(i), a, QByteArray("n") + QByteArray::number(i));
    writeFile("velko.not", b.bytes());
    start();
    EXPECT_EQ(store()->count, 512);
    EXPECT_EQ(listEntries().back(), "n511");
    // Velko cannot show the rest, but they are not lost.
    ASSERT_EQ(damagedCopies().size(), 1);
    EXPECT_EQ(readFile(damagedCopies()[0].toStdString()), b.bytes());
    EXPECT_EQ(store()->newNote(), nullptr);
    EXPECT_EQ(store()->count, 512);
    ASSERT_TRUE(store()->save(nullptr));
    shutdown();
    start();
    EXPECT_EQ(store()->count, 512);
}

TEST_F(NotesFileTest, DuplicateNumbersAreKeptAndSaved)
{
    AppearanceFields a = plainNote(10, 10, 100, 100);
    QByteArray file =
        NotesFileBuilder().signature().appearance(builtInDefaults()).note(7, a, "a").note(7, a, "b").bytes();
    writeFile("velko.not", file);
    start();
    ASSERT_EQ(store()->count, 2);
    EXPECT_EQ(store()->slots[0]->number, 7);
    EXPECT_EQ(store()->slots[1]->number, 7);
    ASSERT_TRUE(store()->save(nullptr));
    EXPECT_EQ(firstDifference(readFile("velko.not"), file), "equal");
}

TEST_F(NotesFileTest, DamagedStartsKeepACopyAndTellTheUser)
{
    AppearanceFields a = plainNote(10, 10, 100, 100);
    QByteArray good = NotesFileBuilder().signature().appearance(builtInDefaults()).note(1, a, "x").bytes();
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"wrong signature", QByteArray("Other notes file\r\n\x1A") + good.mid(19)},
        {"empty", QByteArray()},
        {"truncated default appearance", good.left(19 + 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyDir();
        writeFile("velko.not", c.bytes);
        pmauto::clearMessageBoxes();
        start();
        EXPECT_EQ(store()->count, 0);
        ASSERT_EQ(boxTitles(), std::vector<std::string>{"NOTES FILE ERROR"});
        ASSERT_EQ(damagedCopies().size(), 1);
        EXPECT_NE(pmauto::messageBoxes()[0].text.find(damagedCopies()[0].toStdString()), std::string::npos);
        EXPECT_EQ(readFile(damagedCopies()[0].toStdString()), c.bytes);
        // New notes come from the built-in template; the copy survives saving.
        store()->newNote();
        exitApp();
        EXPECT_EQ(readFile(damagedCopies()[0].toStdString()), c.bytes);
        EXPECT_EQ(readFile("velko.not").left(19), good.left(19));
    }
}

TEST_F(NotesFileTest, ASecondDamagedStartKeepsTheEarlierCopy)
{
    QByteArray damaged("not a notes file at all");
    writeFile("velko.not", damaged);
    start();
    shutdown();   // ended without saving, as a crash would
    ASSERT_EQ(damagedCopies().size(), 1);
    start();
    ASSERT_EQ(damagedCopies().size(), 2);
    for (const QString& copy : damagedCopies())
        EXPECT_EQ(readFile(copy.toStdString()), damaged);
}

}  // namespace
