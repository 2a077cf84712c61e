// The multi-line edit control, through real windows and its real widget.
#include "platform/kernel/fontname.h"
#include "platform/pm.h"
#include "platform/kernel/wincore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the multi-line edit control by its messages and by events to the Qt editor behind it, and
// checks that text, selection and display agree. The fixture registers an owner class whose
// procedure records WM_CONTROL, and creates the controls as children of such an owner. Text mostly
// goes in by MLM_IMPORT and comes out by MLM_EXPORT, through a transfer buffer that
// MLM_SETIMPORTEXPORT must name first. The message lists and the saved window procedure are
// globals, because a window procedure is a plain function without access to the fixture; SetUp
// empties the lists. Free helpers at the end compare painted images for the caret test.
struct Seen {
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

std::vector<Seen> ownerSeen;
std::vector<ULONG> subclassSeen;
// The control's procedure from before it was subclassed, to which watchingProc passes its
// messages. Null until a test stores the result of WinSubclassWindow here.
PFNWP mleOwnProc = nullptr;

// A search request for the bytes of find from start (to the end, or to stop).
MLE_SEARCHDATA searchData(const char* find, LONG start, LONG stop = -1)
{
    MLE_SEARCHDATA sd{};
    sd.cb = 26;
    // The structure points at the caller's string without copying it, so the string must outlive
    // the search. strlen ends it at the first zero byte.
    sd.pchFind = find;
    sd.cchFind = static_cast<SHORT>(std::strlen(find));
    sd.iptStart = start;
    sd.iptStop = stop;
    return sd;
}

MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CONTROL)
        ownerSeen.push_back({msg, mp1, mp2});
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Records a message before passing it on, so the list shows the order of arrival even if handling
// one message sends another.
MRESULT watchingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    subclassSeen.push_back(msg);
    return mleOwnProc(hwnd, msg, mp1, mp2);
}

// Takes the length explicitly, so zero bytes inside and at the end are kept; a string made from
// the pointer alone would end at the first.
std::string bytesOf(const char* s, size_t n) { return std::string(s, n); }

class MleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinInitialize(0);
        // The class has to exist before the owner is created from it.
        WinRegisterClass(1, "test.owner", ownerProc, 0, 4);
        owner_ = WinCreateWindow(HWND_DESKTOP, "test.owner", "", WS_VISIBLE, 0, 0, 320, 240, 0, HWND_TOP, 7,
                                 nullptr, nullptr);
        ASSERT_NE(owner_, 0u);
        // Emptied after the owner is created, so nothing its creation may have caused is counted.
        ownerSeen.clear();
        subclassSeen.clear();
    }

    // The control is both a child of owner_ and owned by it, so its notifications arrive at
    // ownerProc. They carry the id 1 given here.
    HWND create(ULONG style = MLS_VSCROLL)
    {
        HWND h = WinCreateWindow(owner_, WC_MLE, "", WS_VISIBLE | style, 0, 0, 300, 200, owner_, HWND_TOP, 1,
                                 nullptr, nullptr);
        EXPECT_NE(h, 0u);
        return h;
    }

    // Null if the window's widget is not a QPlainTextEdit.
    static QPlainTextEdit* widget(HWND h) { return qobject_cast<QPlainTextEdit*>(pmcore::widgetOf(h)); }

    static ULONG send(HWND h, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
    {
        return LONGFROMMR(WinSendMsg(h, msg, mp1, mp2));
    }

    // Imports the bytes at ipt as the note window does; returns the bytes imported.
    static ULONG import(HWND h, std::string& buffer, IPT& ipt)
    {
        // The import reads from this buffer, which must stay alive until the message returns. ipt
        // goes in as the place to insert at and comes out behind the inserted text.
        send(h, MLM_SETIMPORTEXPORT, MPFROMP(buffer.data()), MPFROMLONG(buffer.size()));
        return send(h, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(buffer.size()));
    }

    static std::string exportAll(HWND h)
    {
        // The end of -1 stands for the end of the text. The result is in bytes of the current
        // format, which may differ from the number of positions.
        ULONG length = send(h, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(static_cast<ULONG>(-1)));
        // One byte more than the control is told of. The marker in it must survive, which shows
        // that the export wrote nothing beyond its length.
        std::string buffer(length + 1, '\xAB');
        send(h, MLM_SETIMPORTEXPORT, MPFROMP(buffer.data()), MPFROMLONG(length));
        IPT ipt = 0;
        // count goes in as the number of bytes wanted and comes out as the number written.
        ULONG count = length;
        ULONG copied = send(h, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&count));
        EXPECT_EQ(copied, length);
        EXPECT_EQ(count, length);
        EXPECT_EQ(buffer[length], '\xAB');
        buffer.resize(copied);
        return buffer;
    }

    // Replaces the whole text by an import.
    static void setTextFresh(HWND h, const std::string& text)
    {
        // setText imports at position 0 and removes nothing, so the old text would otherwise
        // follow the new one.
        widget(h)->clear();
        setText(h, text);
    }

    static void setText(HWND h, const std::string& text)
    {
        // The transfer buffer is passed as a writable pointer, so the constant text is copied
        // first.
        std::string buffer = text;
        IPT ipt = 0;
        import(h, buffer, ipt);
    }

    // The editor inserts text, not the key code; without text a key types nothing.
    static void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QCoreApplication::sendEvent(w, &release);
    }

    // button is the one that changed, held are those down after the event. A press has the same
    // button in both, a release has nothing held, and a move has no changed button.
    static void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    HWND owner_ = 0;
};

std::string longText()
{
    // Every byte value, lines of varying length, beyond 65536 bytes.
    std::string s;
    // A fixed seed gives the same text on each run. The unsigned 32-bit arithmetic wraps around by
    // definition, so the sequence does not depend on the compiler.
    uint32_t seed = 12345;
    while (s.size() < 200000) {
        seed = seed * 1103515245u + 12345u;
        s += static_cast<char>(seed >> 16);
        // Uses other bits than the character did, and adds a line end after about one byte in 61.
        if ((seed >> 8) % 61 == 0)
            s += '\n';
    }
    return s;
}

TEST_F(MleTest, ImportThenExportGivesTheSameBytes)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Besides ordinary text these are bytes that are not valid UTF-8 and code points a text
    // control might treat specially; each must come back unchanged. Literals are split, as in
    // "a\x80" "b", because a hex escape would otherwise take the b as a further digit.
    const std::vector<Case> cases = {
        {"LF", "one\ntwo\n\nthree\n"},
        {"CR", "a\rb\r\rc"},
        {"CR LF", "a\r\nb\r\n"},
        {"tab", "\tx\ty\t"},
        {"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 \xE6\x97\xA5"},
        {"lone continuation byte", "a\x80" "b"},
        {"FF and FE", "\xFF\xFE" "z"},
        {"truncated sequence", "x\xE2\x82"},
        {"truncated sequence inside", "\xE2\x82y\xF0\x9F\x98"},
        {"overlong C0 80", "\xC0\x80"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"no-break space", "a\xC2\xA0" "b"},
        {"U+2028", "a\xE2\x80\xA8" "b"},
        {"U+2029", "a\xE2\x80\xA9" "b"},
        {"U+FDD0 and U+FDD1", "\xEF\xB7\x90" "x\xEF\xB7\x91"},
        {"U+FFFC", "\xEF\xBF\xBC"},
        {"a real U+10FF41", "\xF4\x8F\xBD\x81"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF"},
        {"NUL inside", bytesOf("a\0b\0", 4)},
        {"control characters", "\x01\x0B\x0C\x1B\x7F"},
        {"empty", ""},
        {"200000 bytes", longText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND mle = create();
        send(mle, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
        std::string buffer = c.bytes;
        IPT ipt = 0;
        EXPECT_EQ(import(mle, buffer, ipt), c.bytes.size());
        // The import began at 0 in an empty control, so the advanced ipt is the length of the
        // whole text in positions. The export length checked next is in bytes.
        EXPECT_EQ(static_cast<ULONG>(ipt), send(mle, MLM_QUERYTEXTLENGTH));
        EXPECT_EQ(send(mle, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(static_cast<ULONG>(-1))),
                  c.bytes.size());
        // Compared inside EXPECT_TRUE, so a failure does not print 200000 bytes.
        EXPECT_TRUE(exportAll(mle) == c.bytes);
        // And encoded from the document itself, once the control no longer
        // keeps the imported bytes.
        send(mle, MLM_FORMAT, MPFROMLONG(MLFIE_WINFMT));
        send(mle, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
        EXPECT_TRUE(exportAll(mle) == c.bytes);
        // Text the program imports does not count as a change, nor does a new format.
        EXPECT_FALSE(send(mle, MLM_QUERYCHANGED));
        WinDestroyWindow(mle);
    }
    // Checked after the whole loop: no import, export or change of format in it notified the
    // owner.
    EXPECT_TRUE(ownerSeen.empty());
}

TEST_F(MleTest, ImportsAtTheInsertionPointAndAdvancesIt)
{
    HWND mle = create();
    setText(mle, "ac");
    std::string middle = "b\xC3\xA9";   // two characters, three bytes
    IPT ipt = 1;
    // The result counts bytes and ipt counts positions: three bytes went in, but ipt moves by two,
    // from 1 to 3.
    EXPECT_EQ(import(mle, middle, ipt), 3u);
    EXPECT_EQ(ipt, 3);
    EXPECT_EQ(exportAll(mle), "ab\xC3\xA9" "c");
    // The view's cursor stays at the start for the user.
    EXPECT_EQ(widget(mle)->textCursor().position(), 0);

    // Never more than the transfer buffer holds.
    std::string tail = "xyz";
    // Announces only two of the three bytes, so the import asked for three takes "xy". The
    // position 100 is far beyond the four characters there, and the text goes to the end.
    send(mle, MLM_SETIMPORTEXPORT, MPFROMP(tail.data()), MPFROMLONG(2));
    ipt = 100;
    EXPECT_EQ(send(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(3)), 2u);
    EXPECT_EQ(exportAll(mle), "ab\xC3\xA9" "cxy");
}

TEST_F(MleTest, WindowsFormatTranslatesLineEnds)
{
    HWND mle = create();
    send(mle, MLM_FORMAT, MPFROMLONG(MLFIE_WINFMT));
    setText(mle, "a\r\nb\rc\n");
    EXPECT_EQ(send(mle, MLM_QUERYTEXTLENGTH), 7u);   // a, line end, b, CR (an escape: two), c, line end
    // A lone LF was taken as a line end, and so leaves as CR LF like the others. The lone CR is a
    // character of the text and stays single.
    EXPECT_EQ(exportAll(mle), "a\r\nb\rc\r\n");
    send(mle, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS));
    // The format decides the line ends at export too: the same text now gives LF.
    EXPECT_EQ(exportAll(mle), "a\nb\rc\n");
}

TEST_F(MleTest, WordWrapChangesNeitherLengthNorExport)
{
    HWND mle = create();
    std::string text;
    // The no-break space joins two words, so a line may wrap at the ordinary space only. It must
    // also come back as its own two bytes and not as a plain space.
    for (int i = 0; i < 300; ++i)
        text += "word\xC2\xA0wrap ";
    text += "\nsecond line";
    setText(mle, text);
    // On, off and on again covers the change in both directions.
    for (BOOL wrap : {TRUE, FALSE, TRUE}) {
        SCOPED_TRACE(wrap);
        EXPECT_TRUE(send(mle, MLM_SETWRAP, MPFROMLONG(wrap)));
        EXPECT_EQ(send(mle, MLM_QUERYWRAP), wrap);
        // The widget lays the wrap out once the event loop runs.
        QCoreApplication::processEvents();
        EXPECT_EQ(widget(mle)->lineWrapMode(), wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        EXPECT_EQ(send(mle, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(static_cast<ULONG>(-1))),
                  text.size());
        EXPECT_EQ(exportAll(mle), text);
    }
    // Setting the format rectangle is accepted and, like the wrapping, is no change of the text.
    EXPECT_TRUE(send(mle, MLM_SETFORMATRECT, nullptr, MPFROMLONG(MLFFMTRECT_MATCHWINDOW)));
    EXPECT_FALSE(send(mle, MLM_QUERYCHANGED));
}

TEST_F(MleTest, AWordLongerThanTheControlIsBrokenAtItsWidth)
{
    HWND mle = create(MLS_WORDWRAP);
    QPlainTextEdit* w = widget(mle);
    // Without a single space, so wrapping at word boundaries alone could not break it.
    const std::string word(300000, 'w');
    const std::string words = "some short words that wrap at their spaces, some short words that wrap";
    setText(mle, word + "\n" + words);
    QCoreApplication::processEvents();
    EXPECT_EQ(exportAll(mle), word + "\n" + words);

    auto linesOf = [&](int blockNumber) {
        QTextBlock b = w->document()->findBlockByNumber(blockNumber);
        QTextLayout* layout = b.layout();
        // The layout of a block may not be done yet, and then it has no lines. Asking for the
        // block's rectangle makes the document lay it out.
        if (layout->lineCount() == 0)
            w->document()->documentLayout()->blockBoundingRect(b);
        std::vector<QTextLine> lines;
        for (int i = 0; i < layout->lineCount(); ++i)
            lines.push_back(layout->lineAt(i));
        return lines;
    };
    const std::vector<QTextLine> broken = linesOf(0);
    ASSERT_GT(broken.size(), 1u);
    for (const QTextLine& line : broken)
        EXPECT_LE(line.naturalTextWidth(), w->viewport()->width());
    // The long word switches the whole control to breaking anywhere. The mode has to go back once
    // the word is gone, which is checked below.
    EXPECT_EQ(w->wordWrapMode(), QTextOption::WrapAnywhere);

    // Without the long word, words wrap at their spaces again.
    send(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(word.size() + 1));
    // The selection covers the word and its line end, word.size() + 1 positions. Inserting an
    // empty text deletes it, and the short words become block 0.
    send(mle, MLM_INSERT, MPFROMP(""));
    QCoreApplication::processEvents();
    EXPECT_EQ(exportAll(mle), words);
    EXPECT_EQ(w->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    const std::vector<QTextLine> wrapped = linesOf(0);
    ASSERT_GT(wrapped.size(), 1u);
    const QString text = QString::fromStdString(words);
    // The last line is left out, because it ends with the text and not at a wrap.
    for (size_t i = 0; i + 1 < wrapped.size(); ++i) {
        // One past the line's last character, so the space at which it wrapped is at end - 1.
        const int end = wrapped[i].textStart() + wrapped[i].textLength();
        EXPECT_EQ(text[end - 1], QChar(' ')) << "line " << i;
    }
}

TEST_F(MleTest, CreationStylesSetScrollBarsFrameWrapAndReadOnly)
{
    struct Case {
        ULONG style;
        Qt::ScrollBarPolicy vertical, horizontal;
        QFrame::Shape frame;
        bool wrap, readOnly;
    };
    // A scroll bar is either always on or always off, not shown as needed. The rows also tell
    // apart which style bit sets what: no style leaves everything off.
    const Case cases[] = {
        {0, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff, QFrame::NoFrame, false, false},
        {MLS_VSCROLL, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOff, QFrame::NoFrame, false, false},
        {MLS_HSCROLL | MLS_VSCROLL, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn, QFrame::NoFrame, false, false},
        {MLS_BORDER | MLS_WORDWRAP | MLS_READONLY, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff,
         QFrame::StyledPanel, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND mle = create(c.style);
        QPlainTextEdit* w = widget(mle);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // The size is that of the whole window, so neither the frame nor the scroll bars may add
        // to it.
        EXPECT_EQ(w->size(), QSize(300, 200));
        EXPECT_EQ(w->verticalScrollBarPolicy(), c.vertical);
        EXPECT_EQ(w->horizontalScrollBarPolicy(), c.horizontal);
        EXPECT_EQ(w->frameShape(), c.frame);
        EXPECT_EQ(send(mle, MLM_QUERYWRAP) != 0, c.wrap);
        EXPECT_EQ(w->isReadOnly(), c.readOnly);
        WinDestroyWindow(mle);
    }
}

TEST_F(MleTest, TypingSetsTheChangedFlagAndNotifiesTheOwner)
{
    HWND mle = create();
    setText(mle, "hello");
    QPlainTextEdit* w = widget(mle);
    // Presentation parameters and wrapping are no edits.
    ULONG colour = 0x00FFFFEE;
    WinSetPresParam(mle, PP_BACKGROUNDCOLOR, 4, &colour);
    char font[] = "12.Helv";
    // The size of a font name includes its terminating zero, which sizeof counts.
    WinSetPresParam(mle, PP_FONTNAMESIZE, sizeof(font), font);
    send(mle, MLM_SETWRAP, MPFROMLONG(TRUE));
    EXPECT_FALSE(send(mle, MLM_QUERYCHANGED));
    EXPECT_TRUE(ownerSeen.empty());

    key(w, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_TRUE(send(mle, MLM_QUERYCHANGED));
    ASSERT_EQ(ownerSeen.size(), 1u);
    // The low half of mp1 is the control's id and the high half the notification code; mp2 is the
    // control's handle.
    EXPECT_EQ(SHORT1FROMMP(ownerSeen[0].mp1), 1);
    EXPECT_EQ(SHORT2FROMMP(ownerSeen[0].mp1), MLN_CHANGE);
    EXPECT_EQ(HWNDFROMMP(ownerSeen[0].mp2), mle);

    // Tab has to insert a tab and not move the focus. Shift+Return has to give an ordinary line
    // end, where a Qt editor by itself would put in a line separator.
    key(w, Qt::Key_Tab, Qt::NoModifier, "\t");
    key(w, Qt::Key_Return, Qt::NoModifier, "\r");
    key(w, Qt::Key_Return, Qt::ShiftModifier, "\r");
    EXPECT_EQ(exportAll(mle), "x\t\n\nhello");
    // One notification for each of the four keys, though the changed flag was already set after
    // the first.
    EXPECT_EQ(ownerSeen.size(), 4u);

    // The message returns the state before it: changed from the typing the first time, unchanged
    // the second.
    EXPECT_TRUE(send(mle, MLM_SETCHANGED, MPFROMLONG(FALSE)));
    EXPECT_FALSE(send(mle, MLM_SETCHANGED, MPFROMLONG(TRUE)));
    EXPECT_TRUE(send(mle, MLM_QUERYCHANGED));
}

TEST_F(MleTest, PartialExportsNeverOverrunAndContinueWhereTheyStopped)
{
    HWND mle = create();
    const std::string text = "h\xC3\xA9llo \xF0\x9F\x98\x80\nw\xC3\xB6rld\r\xFF!";
    setText(mle, text);
    // A text exported before, and one exported for the first time.
    for (bool fresh : {false, true})
        for (ULONG count = 0; count <= text.size() + 2; ++count) {
            SCOPED_TRACE(testing::Message() << count << (fresh ? " fresh" : ""));
            HWND from = mle;
            if (fresh) {
                from = create();
                setText(from, text);
            }
            std::string buffer(count + 1, '\0');
            buffer[count] = '\xAB';
            send(from, MLM_SETIMPORTEXPORT, MPFROMP(buffer.data()), MPFROMLONG(count));
            IPT ipt = 0;
            ULONG n = 1000;   // more than the buffer holds
            ULONG copied = send(from, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&n));
            EXPECT_EQ(n, copied);
            EXPECT_LE(copied, count);
            EXPECT_GE(copied + 3, std::min<size_t>(count, text.size()));   // only a cut character is left out
            EXPECT_EQ(buffer[count], '\xAB');
            EXPECT_EQ(buffer.substr(0, copied), text.substr(0, copied));
            EXPECT_EQ(send(from, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(ipt)), copied);
            if (fresh)
                WinDestroyWindow(from);
        }
    // Also from a text the user changed: its bytes are encoded afresh.
    HWND edited = create();
    setText(edited, text);
    send(edited, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    send(edited, MLM_INSERT, MPFROMP("#"));
    send(edited, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(1));
    send(edited, MLM_INSERT, MPFROMP(""));
    // The whole length encodes the whole text, which the exports then cut.
    EXPECT_EQ(send(edited, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1)), text.size());
    for (HWND from : {mle, edited})
        for (ULONG chunk : {4u, 5u, 7u, 64u}) {
            SCOPED_TRACE(testing::Message() << chunk << (from == edited ? " edited" : ""));
            std::string buffer(chunk, '\0'), joined;
            send(from, MLM_SETIMPORTEXPORT, MPFROMP(buffer.data()), MPFROMLONG(chunk));
            IPT ipt = 0;
            for (int round = 0; round < 100; ++round) {
                ULONG n = chunk;
                ULONG copied = send(from, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&n));
                if (!copied)
                    break;
                joined.append(buffer.data(), copied);
            }
            EXPECT_EQ(joined, text);
            EXPECT_EQ(static_cast<ULONG>(ipt), send(from, MLM_QUERYTEXTLENGTH));
        }
}

TEST_F(MleTest, SearchFindsTheFirstMatchInRange)
{
    HWND mle = create();
    // Positions: "Ä"BC at 10, "ä"bc at 18, aaa at 23, line end at 26,
    // "zweite" at 27, "Zeile ÄBC" at 34; 43 characters.
    setText(mle, "\xC3\x84rger mit \xC3\x84" "BC und \xC3\xA4" "bc; aaa\nzweite Zeile \xC3\x84" "BC");
    struct Case {
        const char* find;
        ULONG flags;
        IPT start, stop;
        bool found;
        IPT at;
        USHORT length;
    };
    const ULONG cs = MLFSEARCH_CASESENSITIVE;
    // A match must lie whole before stop: the nine characters from 34 end at 43, so a stop of 43
    // finds them and 42 does not. Matches may overlap, as "aa" is found at 23 and at 24, but from
    // 25 only one a is left. An empty search text and a start beyond the end find nothing.
    const Case cases[] = {
        {"\xC3\x84" "BC", cs, 0, -1, true, 10, 3},
        {"\xC3\xA4" "bc", cs, 0, -1, true, 18, 3},
        {"\xC3\xA4" "bc", 0, 0, -1, true, 10, 3},
        {"\xC3\xA4" "bc", 0, 11, -1, true, 18, 3},
        {"\xC3\x84" "BC", cs, 11, -1, true, 40, 3},
        {"ZWEITE", 0, 0, -1, true, 27, 6},
        {"ZWEITE", cs, 0, -1, false, 0, 0},
        {"aa", cs, 0, -1, true, 23, 2},
        {"aa", cs, 24, -1, true, 24, 2},
        {"aa", cs, 25, -1, false, 0, 0},
        {"a\nz", cs, 0, -1, true, 25, 3},
        {"Zeile \xC3\x84" "BC", cs, 0, 43, true, 34, 9},
        {"Zeile \xC3\x84" "BC", cs, 0, 42, false, 0, 0},
        {"", 0, 0, -1, false, 0, 0},
        {"xyz", 0, 0, -1, false, 0, 0},
        {"BC", 0, 44, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.find) + " from " + std::to_string(c.start));
        MLE_SEARCHDATA sd = searchData(c.find, c.start, c.stop);
        EXPECT_EQ(send(mle, MLM_SEARCH, MPFROMLONG(c.flags), MPFROMP(&sd)) != 0, c.found);
        if (c.found) {
            // iptStart is both input and output: the search replaces the start by the position of
            // the match. The length counts positions, so an umlaut is one though it has two bytes.
            EXPECT_EQ(sd.iptStart, c.at);
            EXPECT_EQ(sd.cchFound, c.length);
        }
    }
    // No search in the table has marked the text as changed.
    EXPECT_FALSE(send(mle, MLM_QUERYCHANGED));
}

// Without case sensitivity both texts compare by full Unicode case folding,
// and a match covers whole characters of the text; bytes that are not UTF-8
// compare as they are. Positions count as the control counts them: a
// character outside the BMP and an escaped byte take two.
TEST_F(MleTest, SearchWithoutCaseFoldsUnicodeAndSelectsWholeCharacters)
{
    struct Case {
        const char* text;
        const char* find;
        ULONG flags;
        bool found;
        IPT at;
        USHORT length;
        const char* selected;    // the selection as exported, in UTF-8
    };
    const ULONG cs = MLFSEARCH_CASESENSITIVE;
    // The length is that of the match in the text, not of the search text: "GRSSE" with its umlaut
    // has six characters, but matches the five that end in a sharp s and an e. In the row with CR
    // and a control byte, both are escaped and take two positions: a is 0, CR 1, b 3, the control
    // byte 4, and c is 6.
    const Case cases[] = {
        {"Viele Gr\xC3\xBC\xC3\x9F" "e", "GR\xC3\x9CSSE", 0, true, 6, 5, "Gr\xC3\xBC\xC3\x9F" "e"},
        {"VIELE GR\xC3\x9CSSE", "gr\xC3\xBC\xC3\x9F" "e", 0, true, 6, 6, "GR\xC3\x9CSSE"},
        {"VIELE GR\xC3\x9CSSE", "gr\xC3\xBC\xC3\x9F" "e", cs, false, 0, 0, ""},
        {"Stra\xC3\x9F" "e", "s", 0, true, 0, 1, "S"},
        {"Fu\xC3\x9F", "us", 0, false, 0, 0, ""},          // half of the folded sharp s is no match
        {"Fu\xC3\x9F", "uss", 0, true, 1, 2, "u\xC3\x9F"},
        {"caf\xC3\x89 au lait", "\xC3\xA9", 0, true, 3, 1, "\xC3\x89"},
        {"caf\xC3\x89 au lait", "\xC3\xA9", cs, false, 0, 0, ""},
        {"2 \xE2\x84\xAA" "elvin", "kelvin", 0, true, 2, 6, "\xE2\x84\xAA" "elvin"},
        {"x\xCE\x90\xCE\x90y", "\xCE\xB9\xCC\x88\xCC\x81Y", 0, true, 2, 2, "\xCE\x90y"},   // grows threefold
        {"\xF0\x9F\x98\x80 \xF0\x9F\x98\x80x", "X", 0, true, 5, 1, "x"},
        {"a\rb\x01" "c", "C", 0, true, 6, 1, "c"},
        {"\xFF" "A\xC3\xA4\xFF" "a", "\xFF" "a", 0, true, 0, 3, "\xFF" "A"},
        {"\xFF" "A\xC3\xA4\xFF" "a", "\xFF" "a", cs, true, 4, 3, "\xFF" "a"},
        {"\xC3\xA4" "b", "\xC3", 0, false, 0, 0, ""},      // a lone byte is no part of a character
        {"x\xC3y\xC3", "\xC3", 0, true, 1, 2, "\xC3"},
        {"Zeile eine\nZEILE ZWEI", "e\nz", 0, true, 9, 3, "e\nZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.find + (c.flags ? " (case)" : ""));
        HWND mle = create();
        setText(mle, c.text);
        MLE_SEARCHDATA sd = searchData(c.find, 0);
        EXPECT_EQ(send(mle, MLM_SEARCH, MPFROMLONG(c.flags | MLFSEARCH_SELECTMATCH), MPFROMP(&sd)) != 0, c.found);
        if (!c.found) {
            WinDestroyWindow(mle);
            continue;
        }
        EXPECT_EQ(sd.iptStart, c.at);
        EXPECT_EQ(sd.cchFound, c.length);
        // Minimum and maximum bound the selection with the end exclusive, so their difference is
        // the length found.
        EXPECT_EQ(send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL)), static_cast<ULONG>(c.at));
        EXPECT_EQ(send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL)), static_cast<ULONG>(c.at + c.length));
        // Replacing the selection leaves everything around the match alone.
        send(mle, MLM_INSERT, MPFROMP("#"));
        std::string expected = c.text;
        // Replaces the first occurrence of the selected bytes, so a row's selected must not occur
        // in its text before the match.
        expected.replace(expected.find(c.selected), std::strlen(c.selected), "#");
        EXPECT_EQ(exportAll(mle), expected);
        WinDestroyWindow(mle);
    }
}

// Searches that start late in long texts, whose foldings differ in length
// from the text, count from the right place, also across the stretches the
// text is folded in; edits are searched at once.
TEST_F(MleTest, SearchFromLaterPositionsInLongFoldedTexts)
{
    HWND mle = create();
    // 6000 characters of 2 and 3 bytes that fold to 3 and 2: U+0130 and U+1E9E.
    std::string text;
    // The two foldings cancel out over a pair, five bytes before and five after, but within each
    // pair the folded text is one byte ahead. A position taken from the folded text without
    // mapping it back would thus be wrong.
    for (int i = 0; i < 3000; ++i)
        text += "\xC4\xB0\xE1\xBA\x9E";
    text += "-Ende-ende";   // "Ende" at 6001, "ende" at 6006
    setText(mle, text);
    struct Case {
        IPT start;
        ULONG flags;
        IPT at;
    };
    // A start at the match itself still finds it, and one position later it is passed over: 6001
    // gives 6001, 6002 gives 6006. An at of -1 means that nothing is found.
    const Case cases[] = {
        {0, 0, 6001}, {5999, 0, 6001}, {6001, 0, 6001}, {6002, 0, 6006}, {6007, 0, -1},
        {0, MLFSEARCH_CASESENSITIVE, 6006}, {6006, MLFSEARCH_CASESENSITIVE, 6006},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.flags ? " (case)" : ""));
        MLE_SEARCHDATA sd = searchData("ende", c.start);
        const bool found = send(mle, MLM_SEARCH, MPFROMLONG(c.flags), MPFROMP(&sd)) != 0;
        EXPECT_EQ(found, c.at >= 0);
        if (found) {
            EXPECT_EQ(sd.iptStart, c.at);
        }
    }
    // The sharp s (U+1E9E) at position 1 folds to "ss", as the typed one does.
    MLE_SEARCHDATA sd = searchData("i\xCC\x87ss", 1);
    ASSERT_TRUE(send(mle, MLM_SEARCH, 0, MPFROMP(&sd)));
    EXPECT_EQ(sd.iptStart, 2);
    send(mle, MLM_SETSEL, MPFROMLONG(6000), MPFROMLONG(6000));
    // Goes in before the hyphen at 6000, so the new word is the first match, ahead of the old one.
    send(mle, MLM_INSERT, MPFROMP("ENDE"));
    sd.pchFind = "ende";
    sd.cchFind = 4;
    // The last search wrote its result into iptStart, so the start has to be set again; iptStop
    // still means the end.
    sd.iptStart = 5;
    ASSERT_TRUE(send(mle, MLM_SEARCH, 0, MPFROMP(&sd)));
    EXPECT_EQ(sd.iptStart, 6000);

    // Matches at every offset around the first stretches' ends are found,
    // after one-byte and after two-byte characters.
    for (const char* unit : {"x", "\xC3\xA9"}) {
        const size_t size = std::strlen(unit);
        // Steps by whole characters, so t has exactly bytes bytes and is never cut within one.
        for (size_t bytes = 8180; bytes <= 8200; bytes += size) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + unit);
            std::string t;
            while (t.size() < bytes)
                t += unit;
            setTextFresh(mle, t + "WINDOWS");
            sd.pchFind = "windows";
            sd.cchFind = 7;
            sd.iptStart = 0;
            ASSERT_TRUE(send(mle, MLM_SEARCH, 0, MPFROMP(&sd)));
            // The position counts characters: 8180 bytes are 8180 of the one-byte unit, but 4090
            // of the two-byte unit.
            EXPECT_EQ(sd.iptStart, static_cast<IPT>(bytes / size));
            EXPECT_EQ(sd.cchFound, 7);
        }
    }
    // Stray continuation bytes are characters of their own, however many.
    setTextFresh(mle, std::string(20000, '\x80') + "WINDOWS");
    sd.iptStart = 0;
    ASSERT_TRUE(send(mle, MLM_SEARCH, 0, MPFROMP(&sd)));
    // Each stray byte is escaped and takes two positions, so 20000 of them put the word at 40000.
    EXPECT_EQ(sd.iptStart, 40000);
}

// In the CR LF format a line end is one position and one CR LF pair, and
// a search text may give it as LF or CR LF; half a pair is no match.
TEST_F(MleTest, SearchInTheCrLfFormatTakesALineEndWhole)
{
    HWND mle = create();
    // Set before the import, because the format decides how the CR LF pairs are read.
    send(mle, MLM_FORMAT, MPFROMLONG(MLFIE_WINFMT));
    setText(mle, "one\r\ntwo\r\nthree");
    struct Case {
        const char* find;
        ULONG flags;
        IPT at;
        USHORT length;
    };
    // The line ends are at 3 and 7. "e", line end and "t" have the length 3 from position 2,
    // whether the search text gives the line end in one byte or in two. A CR alone is half a pair
    // and finds nothing.
    const Case cases[] = {
        {"e\nt", MLFSEARCH_CASESENSITIVE, 2, 3}, {"E\r\nT", 0, 2, 3}, {"o\r\nt", 0, 6, 3},
        {"\r", 0, -1, 0},   {"\n", 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        MLE_SEARCHDATA sd = searchData(c.find, 0);
        const bool found = send(mle, MLM_SEARCH, MPFROMLONG(c.flags), MPFROMP(&sd)) != 0;
        EXPECT_EQ(found, c.at >= 0);
        if (found) {
            EXPECT_EQ(sd.iptStart, c.at);
            EXPECT_EQ(sd.cchFound, c.length);
        }
    }
}

// A selected match is scrolled into view; a search without selecting it
// moves nothing.
TEST_F(MleTest, AnImportedTextStartsAtItsTopWithTheScrollBarOverTheWhole)
{
    // The same text put into a plain Qt editor of the same size after it is
    // shown: the scroll bar must span the same lines.
    std::string text;
    // Every seventh line is longer, so with word wrap the number of lines on the screen differs
    // from the number of blocks.
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i) + (i % 7 ? "\n" : " with words enough to wrap in a narrow window\n");
    text += std::string(40, 'w') + " the last words of the text, long enough to wrap twice over";
    for (const ULONG wrap : {ULONG(0), ULONG(MLS_WORDWRAP)}) {
        SCOPED_TRACE(wrap ? "wrapped" : "unwrapped");
        HWND mle = create(MLS_VSCROLL | wrap);
        QPlainTextEdit* w = widget(mle);
        ASSERT_TRUE(w->isVisible());
        // The reference gets the same parent, geometry, frame, scroll bar policies and wrap mode
        // before its text, so both editors lay the text out in the same width.
        QPlainTextEdit reference(w->parentWidget());
        reference.setGeometry(w->geometry());
        reference.setFrameShape(w->frameShape());
        reference.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        reference.setHorizontalScrollBarPolicy(w->horizontalScrollBarPolicy());
        reference.setLineWrapMode(w->lineWrapMode());
        reference.show();
        reference.setPlainText(QString::fromStdString(text));
        setText(mle, text);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
        // Two equal maxima could both be far too small. The text has over 300 lines, and a control
        // 200 pixels high shows only a few of them at once.
        EXPECT_GT(w->verticalScrollBar()->maximum(), 250);
        EXPECT_EQ(w->verticalScrollBar()->value(), 0);
        // The block drawn at the top of the viewport is the first one, so the view itself is at
        // the top and not only the scroll bar's value.
        EXPECT_EQ(w->cursorForPosition(QPoint(0, 0)).blockNumber(), 0);
        EXPECT_EQ(w->textCursor().position(), 0);
        // What the program put in is no step the user can take back.
        EXPECT_FALSE(w->document()->isUndoAvailable());
        WinDestroyWindow(mle);
    }
}

TEST_F(MleTest, SelectedMatchIsScrolledIntoView)
{
    HWND mle = create(MLS_VSCROLL);
    std::string text;
    // Far more lines than fit, so the match on the last line is out of view at first.
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += "the end";
    setText(mle, text);
    QPlainTextEdit* w = widget(mle);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->verticalScrollBar()->value(), 0);
    MLE_SEARCHDATA sd = searchData("THE END", 0);
    // Finds the match but sets no selection: the view and the cursor must stay where they are.
    ASSERT_TRUE(send(mle, MLM_SEARCH, 0, MPFROMP(&sd)));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(w->textCursor().hasSelection());
    // sd now starts at the match the first search found, so this one finds the same place and
    // selects it.
    ASSERT_TRUE(send(mle, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), MPFROMP(&sd)));
    QCoreApplication::processEvents();
    EXPECT_GT(w->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(w->viewport()->rect().contains(w->cursorRect()));
}

TEST_F(MleTest, SelectedMatchIsReplacedByInsert)
{
    HWND mle = create();
    setText(mle, "one two one two");
    // The start at 5 lies inside the first "two", which begins at 4, so the second one at 12 is
    // the match.
    MLE_SEARCHDATA sd = searchData("TWO", 5);
    ASSERT_TRUE(send(mle, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), MPFROMP(&sd)));
    EXPECT_EQ(sd.iptStart, 12);
    EXPECT_EQ(send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL)), 12u);
    EXPECT_EQ(send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL)), 15u);
    EXPECT_EQ(widget(mle)->textCursor().selectedText(), "two");
    // Selecting a match is no edit, so the owner hears nothing until the insert below.
    EXPECT_TRUE(ownerSeen.empty());

    EXPECT_TRUE(send(mle, MLM_INSERT, MPFROMP("2\xC2\xA0" "2")));
    EXPECT_EQ(exportAll(mle), "one two one 2\xC2\xA0" "2");
    // Unlike an import, MLM_INSERT counts as a change and notifies the owner.
    EXPECT_TRUE(send(mle, MLM_QUERYCHANGED));
    EXPECT_FALSE(ownerSeen.empty());

    // Without a selection the text goes in at the cursor.
    send(mle, MLM_SETSEL, MPFROMLONG(3), MPFROMLONG(3));
    send(mle, MLM_INSERT, MPFROMP("!"));
    EXPECT_EQ(exportAll(mle), "one! two one 2\xC2\xA0" "2");
    send(mle, MLM_SETSEL, MPFROMLONG(8), MPFROMLONG(5));
    // The first parameter is the anchor and the second the cursor, and a selection made backward
    // keeps its direction: anchor 8, cursor 5.
    EXPECT_EQ(send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL)), 8u);
    EXPECT_EQ(send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)), 5u);
}

TEST_F(MleTest, CopyAndPasteCarryTheBytesNotTheirEscapes)
{
    HWND mle = create();
    setText(mle, "a\rb\xC2\xA0\xFF\nc");
    QPlainTextEdit* w = widget(mle);
    w->selectAll();
    w->copy();
    // The CR and the no-break space reach the clipboard as themselves, not as the control holds
    // them. The clipboard has Unicode text, which cannot carry the byte FF, so U+FFFD stands in
    // its place.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("a\rb\xC2\xA0\xEF\xBF\xBD\nc"));
    // Moving the cursor also drops the selection; the paste would otherwise replace the text
    // instead of adding to it.
    w->moveCursor(QTextCursor::End);
    w->paste();
    // The pasted CR is a line end like any other the user pastes.
    EXPECT_EQ(exportAll(mle), "a\rb\xC2\xA0\xFF\nca\nb\xC2\xA0\xEF\xBF\xBD\nc");
    EXPECT_TRUE(send(mle, MLM_QUERYCHANGED));
}

TEST_F(MleTest, AZeroByteShowsAsAMarkThatTypingOrPastingItCannotMake)
{
    HWND mle = create();
    // The length is given, because the literal would otherwise end at its zero byte.
    setText(mle, std::string("a\0b", 3));
    QPlainTextEdit* w = widget(mle);
    // The zero byte takes room on its line: something is drawn for it.
    w->document()->adjustSize();
    const QTextLine withMark = w->document()->firstBlock().layout()->lineAt(0);
    // The same text without the zero byte. It has to be narrower for the mark to have a width of
    // its own.
    HWND plain = create();
    setText(plain, "ab");
    widget(plain)->document()->adjustSize();
    const QTextLine without = widget(plain)->document()->firstBlock().layout()->lineAt(0);
    ASSERT_TRUE(withMark.isValid() && without.isValid());
    EXPECT_GT(withMark.naturalTextWidth(), without.naturalTextWidth());

    // The character the mark is drawn for, taken from the document as the
    // user could pick it from a character map.
    const QString mark = w->toPlainText().mid(1, 2);
    ASSERT_EQ(mark.size(), 2);
    const std::string markBytes = mark.toUtf8().toStdString();
    struct Way {
        const char* what;
        std::function<void()> put;
    };
    // Three separate ways by which a user's text gets into the editor. Each must keep the
    // character apart from the control's own mark.
    const Way ways[] = {
        {"typed", [&] { key(w, 0, Qt::NoModifier, mark); }},
        {"committed by an input method",
         [&] {
             QInputMethodEvent e;
             e.setCommitString(mark);
             QCoreApplication::sendEvent(w, &e);
         }},
        {"pasted",
         [&] {
             QGuiApplication::clipboard()->setText(mark);
             w->paste();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Each way starts from the same text, with one real zero byte that must still be exported
        // as such.
        setTextFresh(mle, std::string("a\0b", 3));
        w->moveCursor(QTextCursor::End);
        way.put();
        // Its own four bytes, never the zero byte the mark stands for.
        EXPECT_EQ(exportAll(mle), std::string("a\0b", 3) + markBytes);
        EXPECT_TRUE(send(mle, MLM_QUERYCHANGED));
        send(mle, MLM_SETCHANGED, MPFROMLONG(FALSE));
    }
}

TEST_F(MleTest, PresentationParametersShowInTheWidgetAndComeBackExactly)
{
    HWND mle = create();
    QPlainTextEdit* w = widget(mle);
    // A colour is red, green and blue from the high byte down: 0x00FFFFEE is FF, FF, EE.
    ULONG background = 0x00FFFFEE, foreground = 0x00102030;
    char font[] = "10.Courier.Bold";
    ASSERT_TRUE(WinSetPresParam(mle, PP_BACKGROUNDCOLOR, 4, &background));
    ASSERT_TRUE(WinSetPresParam(mle, PP_FOREGROUNDCOLOR, 4, &foreground));
    ASSERT_TRUE(WinSetPresParam(mle, PP_FONTNAMESIZE, sizeof(font), font));

    ULONG value = 0, id = 0;
    // The result is the size of the value in bytes. The id found is reported too, unless its
    // pointer is null as in the next query.
    EXPECT_EQ(WinQueryPresParam(mle, PP_BACKGROUNDCOLOR, 0, &id, 4, &value, 0), 4u);
    EXPECT_EQ(id, PP_BACKGROUNDCOLOR);
    EXPECT_EQ(value, background);
    EXPECT_EQ(WinQueryPresParam(mle, PP_FOREGROUNDCOLOR, 0, nullptr, 4, &value, 0), 4u);
    EXPECT_EQ(value, foreground);
    char name[61] = {};
    EXPECT_GT(WinQueryPresParam(mle, PP_FONTNAMESIZE, 0, nullptr, sizeof(name), name, 0), 0u);
    EXPECT_STREQ(name, font);

    // The viewport is a widget of its own that paints the text area, so its palette is checked as
    // well as the editor's.
    for (QWidget* shown : {static_cast<QWidget*>(w), w->viewport()}) {
        EXPECT_EQ(shown->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xEE));
        EXPECT_EQ(shown->palette().color(QPalette::Text), QColor(0x10, 0x20, 0x30));
    }
    const QImage shot = w->viewport()->grab().toImage();
    // A palette alone does not prove what is drawn. The control is empty, so a point near the
    // bottom shows the plain background.
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() - 4)), QColor(0xFF, 0xFF, 0xEE));
    EXPECT_EQ(w->font(), pmfont::fromNameSize(font));
    EXPECT_EQ(w->document()->defaultFont().pointSize(), 10);
    EXPECT_TRUE(w->document()->defaultFont().bold());
}

TEST_F(MleTest, TheScrollBarsKeepTheSystemColoursAndFollowThem)
{
    HWND mle = create(MLS_VSCROLL | MLS_HSCROLL);
    QPlainTextEdit* w = widget(mle);
    ULONG background = 0x00FFFFEE, foreground = 0x00102030;
    ASSERT_TRUE(WinSetPresParam(mle, PP_BACKGROUNDCOLOR, 4, &background));
    ASSERT_TRUE(WinSetPresParam(mle, PP_FOREGROUNDCOLOR, 4, &foreground));
    // Kept both to compare the scroll bars with and to put back at the end.
    const QPalette system = QApplication::palette();
    const auto roles = {QPalette::Window, QPalette::Base, QPalette::Text, QPalette::WindowText, QPalette::Button};
    for (QScrollBar* bar : {w->verticalScrollBar(), w->horizontalScrollBar()})
        for (QPalette::ColorRole role : roles)
            EXPECT_EQ(bar->palette().color(role), system.color(role)) << role;

    // A new system palette reaches them, and the control keeps its own colours.
    QPalette changed = system;
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    changed.setColor(QPalette::Window, QColor(4, 5, 6));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();   // Qt passes the new palette on from its loop
    for (QScrollBar* bar : {w->verticalScrollBar(), w->horizontalScrollBar()}) {
        EXPECT_EQ(bar->palette().color(QPalette::Button), QColor(1, 2, 3));
        EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(4, 5, 6));
    }
    EXPECT_EQ(w->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xEE));
    // The control's own background also fills the Window role, so the application's new colour for
    // it must not show through.
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xEE));
    // The palette belongs to the whole application; later tests would otherwise run with the
    // changed colours.
    QApplication::setPalette(system);
    WinDestroyWindow(mle);
}

TEST_F(MleTest, MouseAndKeyboardGesturesPassTheSubclassFirst)
{
    HWND mle = create();
    QPlainTextEdit* w = widget(mle);
    // Stored at once, because watchingProc calls through it for each message the control gets from
    // here on.
    mleOwnProc = WinSubclassWindow(mle, watchingProc);
    ASSERT_NE(mleOwnProc, nullptr);
    QWidget* vp = w->viewport();
    // far is 60 pixels to the right and 40 below at, well beyond the distance at which Qt takes a
    // move for a drag.
    const QPoint at(20, 20), far(80, 60);

    struct Gesture {
        const char* name;
        std::function<void()> act;
        ULONG expected;
    };
    // The right button does two things: released where it was pressed it asks for the context
    // menu, moved while held it begins a drag.
    const Gesture gestures[] = {
        {"right click",
         [&] {
             mouse(vp, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
             mouse(vp, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
         },
         WM_CONTEXTMENU},
        {"right drag",
         [&] {
             mouse(vp, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
             mouse(vp, QEvent::MouseMove, far, Qt::NoButton, Qt::RightButton);
             mouse(vp, QEvent::MouseButtonRelease, far, Qt::RightButton, Qt::NoButton);
         },
         WM_BEGINDRAG},
        {"menu key", [&] { key(w, Qt::Key_Menu); }, WM_CONTEXTMENU},
        {"shift F10", [&] { key(w, Qt::Key_F10, Qt::ShiftModifier); }, WM_CONTEXTMENU},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        // Forgets the messages of the gesture before.
        subclassSeen.clear();
        g.act();
        // The whole list is compared, so the release after a drag must not bring up a context menu
        // as well.
        EXPECT_EQ(subclassSeen, std::vector<ULONG>{g.expected});
    }
    EXPECT_FALSE(send(mle, MLM_QUERYCHANGED));
}

}  // namespace

namespace {

// Runs the event loop until done() or ms have passed; returns done().
bool runUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // Handles events for up to 20 ms, so timers and repaints get their turn between two looks
        // at done().
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Returns at the first success. A condition that stores an image, as the caret test's do,
        // thus leaves the image that met it.
        if (done())
            return true;
        QThread::msleep(10);
    }
    // Asks once more, since the time may have run out during the sleep.
    return done();
}

// The viewport's area r as a paint of only that area shows it; drawn away
// from the image's corner as into a window, the viewport inside its frame.
QImage paintedArea(QWidget* viewport, const QRect& r)
{
    const QPoint at(7, 5);
    // Leaves room for the offset at the top left and three pixels at the right and bottom, so the
    // area touches no edge of the image.
    QImage image(r.size() + QSize(at.x() + 3, at.y() + 3), QImage::Format_RGB32);
    // A pixel the viewport fails to paint stays magenta and shows up in a comparison.
    image.fill(Qt::magenta);
    viewport->render(&image, at, QRegion(r));
    return image.copy(QRect(at, r.size()));
}

// The columns in which two images differ, where every differing pixel of
// the second is the first's inverted (the caret inverts what it covers).
std::vector<int> invertedColumns(const QImage& a, const QImage& b)
{
    std::vector<int> columns;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p == q)
                continue;
            // Compares the colour without the alpha byte. A pixel that changed in any other way
            // gives a single -1, which is no valid column and fails the caller's check of the
            // position.
            if ((q & 0xFFFFFF) != (~p & 0xFFFFFF))
                return {-1};
            // The scan goes column by column, so a column already noted can only be the last one.
            if (columns.empty() || columns.back() != x)
                columns.push_back(x);
        }
    return columns;
}

}  // namespace

TEST_F(MleTest, TheCaretBlinksOnALongLineAndTheSelectionStaysShown)
{
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
        HWND mle = create(wrap ? MLS_WORDWRAP : MLS_HSCROLL);
        QPlainTextEdit* w = widget(mle);
        // A line long enough that the control keeps what lies under the caret.
        std::string text;
        while (text.size() < 9000)
            text += "abcdefghij ";
        setText(mle, text);
        w->setFocus(Qt::OtherFocusReason);
        // Offscreen no window is active: the control is told it has the focus.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(w, &in);
        // A selection that ends where the caret is, in the line.
        QTextCursor c(w->document());
        c.setPosition(12);
        // Anchor at 12 and caret at 18 select six letters inside the second "abcdefghij", which
        // begins at 11.
        c.setPosition(18, QTextCursor::KeepAnchor);
        w->setTextCursor(c);
        QWidget* view = w->viewport();
        const QColor highlight = w->palette().color(QPalette::Highlight);
        const QColor base = w->palette().color(QPalette::Base);
        // Shift+Right at the end of each step moves the caret on, so it is checked at 18, 19 and
        // 20.
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            // The condition is never met, so this just runs the event loop for 30 ms and lets
            // pending layout and painting finish.
            runUntil([] { return false; }, 30);
            // Taken anew in each step, as the caret has moved.
            const QRect caret = w->cursorRect();
            ASSERT_TRUE(view->rect().contains(caret));
            // What a blink repaints, drawn from the kept copy, is what a
            // paint of the whole view shows there.
            const QRect blink = caret.adjusted(-4, 0, 5, 0);
            // The same strip cut from a paint of the whole view, to compare with a paint of the
            // strip alone.
            const QImage whole = paintedArea(view, view->rect()).copy(blink);
            const QImage first = paintedArea(view, blink);
            EXPECT_EQ(first, whole);
            // The blink inverts one column, the caret's, and leaves the rest.
            QImage other;
            // Waits for the caret to blink and keeps the image that differed. Whether the caret
            // was shown or hidden in first does not matter, since inverting works both ways.
            ASSERT_TRUE(runUntil([&] { return (other = paintedArea(view, blink)) != first; }));
            const std::vector<int> columns = invertedColumns(first, other);
            ASSERT_EQ(columns.size(), 1u);
            // Columns count from the strip's left edge, four pixels before the caret, so about 4
            // is expected.
            EXPECT_NEAR(columns[0], caret.x() - blink.x(), 1);
            // A full paint must agree with the strip in the other state of the caret too.
            EXPECT_EQ(paintedArea(view, view->rect()).copy(blink), other);
            // And back.
            QImage again;
            ASSERT_TRUE(runUntil([&] { return (again = paintedArea(view, blink)) != other; }));
            EXPECT_EQ(again, first);
            // Left of the caret the selection shows, right of it the base.
            const int y = first.height() / 2;
            // One pixel of each colour along the middle row is enough, because the letters cover
            // some of them. The caret's own column is left out of both loops.
            bool selected = false, unselected = false;
            for (int x = 0; x < columns[0]; ++x)
                selected = selected || QColor(first.pixel(x, y)) == highlight;
            for (int x = columns[0] + 1; x < first.width(); ++x)
                unselected = unselected || QColor(first.pixel(x, y)) == base;
            EXPECT_TRUE(selected);
            EXPECT_TRUE(unselected);
            // The caret moves on and takes the selection along.
            key(w, Qt::Key_Right, Qt::ShiftModifier);
        }
        WinDestroyWindow(mle);
    }
}
