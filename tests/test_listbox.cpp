// The list box control, created and driven as the program does: through
// WinCreateWindow and its messages, with the user's input sent to the real
// widget. Its owner records what the list box tells it.
#include "support/ownerwindow.h"

#include "platform/pm.h"
#include "platform/kernel/wincore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The id given to the list box at creation. It comes back in the low word of mp1 of each
// WM_CONTROL, where notifications() checks it.
constexpr USHORT listId = 3;

// Each test starts with a new owner window and an empty multiple-selection list box. lb and widget
// are the same control seen from two sides: the helpers send messages to lb, while user input goes
// to widget, so a test can check that what the messages report and what the user sees agree.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinInitialize(0);
        owner = ownerWindow.create(0, 0, 300, 300);
        ASSERT_NE(owner, 0u);
        create(LS_MULTIPLESEL | LS_NOADJUSTPOS);
    }

    // Can be called again inside a test to get a box with another style. The old box is destroyed
    // first, so the items and any item pointers taken from the old widget are gone. Clearing the
    // log last keeps messages sent during creation out of what the test counts.
    void create(ULONG style)
    {
        if (lb)
            WinDestroyWindow(lb);
        lb = WinCreateWindow(owner, WC_LISTBOX, "", WS_VISIBLE | style, 0, 0, 200, 200, owner, HWND_TOP, listId,
                             nullptr, nullptr);
        ASSERT_NE(lb, 0u);
        // The cast gives null if the window is backed by some other widget class, and the
        // assertion below then stops the setup before a test uses it.
        widget = qobject_cast<QListWidget*>(pmcore::widgetOf(lb));
        ASSERT_NE(widget, nullptr);
        OwnerWindow::log().clear();
    }

    MRESULT send(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) { return WinSendMsg(lb, msg, mp1, mp2); }
    // Results come back in the low 16 bits, so they are read as signed to compare with the
    // negative LIT_ values: 0xFFFF becomes -1 (LIT_NONE) and 0xFFFD becomes -3 (LIT_ERROR).
    SHORT sendShort(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
    {
        return static_cast<SHORT>(SHORT1FROMMR(send(msg, mp1, mp2)));
    }

    // The cast to USHORT keeps the bit pattern of a negative position, so -5 travels as 0xFFFB and
    // does not spill into the high word.
    SHORT insert(SHORT where, const std::string& text)
    {
        return sendShort(LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(where)), MPFROMP(text.c_str()));
    }

    std::string text(SHORT index, USHORT cchMax = 1024)
    {
        // The filler is not zero, so a terminator found inside the buffer was written by the
        // control. The size is at least one byte even when cchMax is 0.
        std::vector<char> buf(cchMax ? cchMax : 1, '\x7f');
        SHORT n = sendShort(LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(index), cchMax), MPFROMP(buf.data()));
        EXPECT_EQ(static_cast<size_t>(n), std::strlen(buf.data()));
        return std::string(buf.data(), static_cast<size_t>(n));
    }

    std::vector<std::string> texts()
    {
        std::vector<std::string> all;
        for (SHORT i = 0; i < sendShort(LM_QUERYITEMCOUNT); ++i)
            all.push_back(text(i));
        return all;
    }

    // from is an index, LIT_FIRST or LIT_CURSOR. With an index, the search begins at the item
    // after it, so passing the last result steps through the selection.
    SHORT query(SHORT from) { return sendShort(LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(from))); }

    BOOL select(SHORT index, BOOL on)
    {
        return LONGFROMMR(send(LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(index)), MPFROMLONG(on)));
    }

    // Returns the notification codes, the high word of mp1, in the order they arrived, after
    // checking that each came from this list box. It leaves the log as it is, so a test clears the
    // log just before the action it wants to measure.
    std::vector<USHORT> notifications()
    {
        std::vector<USHORT> codes;
        for (const SeenMessage& s : OwnerWindow::log().only({WM_CONTROL})) {
            EXPECT_EQ(SHORT1FROMMP(s.mp1), listId);
            EXPECT_EQ(HWNDFROMMP(s.mp2), lb);
            codes.push_back(SHORT2FROMMP(s.mp1));
        }
        return codes;
    }

    // Gives a point in viewport coordinates, as mouse() expects. Pending work is processed before
    // the rectangle is read, and tests that count notifications clear the log after this call, not
    // before it.
    QPoint itemCenter(int row)
    {
        pmcore::processPending();
        return widget->visualItemRect(widget->item(row)).center();
    }

    // Mouse events go to the viewport, the child widget on which an item view receives them. A
    // release reports no button as still held, as Qt does for a real one. sendEvent delivers at
    // once, so results can be checked right after the call.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        QMouseEvent e(type, at, widget->viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(widget->viewport(), &e);
    }

    OwnerWindow ownerWindow;
    HWND owner = 0;
    // Zero until the first create(), which then has nothing to destroy.
    HWND lb = 0;
    QListWidget* widget = nullptr;
};

TEST_F(ListBoxTest, InsertsAtTheEndAndAtIndexesInTheGivenOrder)
{
    struct Step {
        SHORT where;
        const char* text;
        SHORT index;
    };
    // Each step works on the list the earlier ones left: b, then b d, then a b d, then a b c d.
    // Position 99 is past the end and appends at 4, while the negative -5 is refused and adds
    // nothing. The sorted insert further down puts "Bb" at 2, between "b" and "c"; plain byte
    // order would have put it first.
    const Step steps[] = {
        {LIT_END, "b", 0}, {LIT_END, "d", 1}, {0, "a", 0}, {2, "c", 2}, {99, "e", 4}, {-5, "x", LIT_ERROR},
    };
    for (const Step& s : steps)
        EXPECT_EQ(insert(s.where, s.text), s.index) << s.text;
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(sendShort(LM_QUERYITEMCOUNT), 5);
    ASSERT_EQ(widget->count(), 5);
    EXPECT_EQ(widget->item(2)->text(), "c");
    // Only LIT_SORTASCENDING sorts.
    EXPECT_EQ(insert(LIT_SORTASCENDING, "Bb"), 2);
    // The errors come back as 16-bit values too.
    EXPECT_EQ(LONGFROMMR(send(LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(-5)), MPFROMP("x"))), 0xFFFDu);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(ListBoxTest, ItemHandlesArePointersAndBadIndexesGiveNull)
{
    std::vector<std::string> objects(3);
    // The three texts are equal, so only the handles can tell the items apart.
    for (auto& o : objects) {
        SHORT i = insert(LIT_END, "same");
        EXPECT_TRUE(LONGFROMMR(send(LM_SETITEMHANDLE, MPFROMSHORT(i), MPFROMP(&o))));
    }
    for (SHORT i = 0; i < 3; ++i)
        EXPECT_EQ(PVOIDFROMMR(send(LM_QUERYITEMHANDLE, MPFROMSHORT(i))), &objects[i]);
    // With three items, 3 is the first index past the end. LIT_CURSOR names an item in a selection
    // query, but is no index for a handle.
    for (SHORT bad : {SHORT(3), SHORT(-1), SHORT(LIT_CURSOR)}) {
        EXPECT_EQ(PVOIDFROMMR(send(LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(bad)))), nullptr);
        EXPECT_FALSE(LONGFROMMR(send(LM_SETITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(bad)), MPFROMP(&objects[0]))));
    }
}

// The control keeps two forms of a text: the exact bytes, which the messages return, and a decoded
// string for display. Bytes that are not valid UTF-8 must survive in the first even though the
// second can't show them.
TEST_F(ListBoxTest, TextsComeBackAsTheBytesGiven)
{
    // The literal is split before the "e" because e is a hex digit and would otherwise be read as
    // part of the \x9F escape.
    const std::string texts[] = {"", "Note 5", "Gr\xC3\xBC\xC3\x9F" "e", "bad \xFF\xFE bytes \xC3", std::string(300, 'q')};
    for (const auto& t : texts)
        insert(LIT_END, t);
    for (SHORT i = 0; i < 5; ++i) {
        EXPECT_EQ(text(i), texts[i]) << i;
        EXPECT_EQ(sendShort(LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(i)), static_cast<SHORT>(texts[i].size()));
    }
    // The three invalid bytes, FF, FE and the lone lead byte C3 at the end, each show as one
    // replacement character, U+FFFD.
    EXPECT_EQ(widget->item(3)->text(), QString::fromUtf8("bad \xEF\xBF\xBD\xEF\xBF\xBD bytes \xEF\xBF\xBD"));
    EXPECT_EQ(widget->item(2)->text(), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"));

    // The buffer holds at most cchMax - 1 bytes and the terminator.
    EXPECT_EQ(text(4, 51), std::string(50, 'q'));
    // A size of 1 has room for the terminator alone, so the text comes back empty.
    EXPECT_EQ(text(1, 1), "");
    EXPECT_EQ(text(7), "");
    EXPECT_EQ(sendShort(LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(7)), LIT_ERROR);

    EXPECT_TRUE(LONGFROMMR(send(LM_SETITEMTEXT, MPFROMSHORT(1), MPFROMP("new \xFF"))));
    EXPECT_EQ(text(1), "new \xFF");
    EXPECT_EQ(widget->item(1)->text(), QString::fromUtf8("new \xEF\xBF\xBD"));
    // Index 5 is one past the last item; setting its text fails and must not append an item.
    EXPECT_FALSE(LONGFROMMR(send(LM_SETITEMTEXT, MPFROMSHORT(5), MPFROMP("x"))));
    EXPECT_EQ(sendShort(LM_QUERYITEMCOUNT), 5);
}

TEST_F(ListBoxTest, DeleteRemovesTheRightOneOfEqualTexts)
{
    int objects[4] = {};
    const char* names[] = {"a", "same", "same", "b"};
    for (int i = 0; i < 4; ++i)
        send(LM_SETITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(insert(LIT_END, names[i]))), MPFROMP(&objects[i]));
    // Selecting notifies the owner, so the log is cleared afterwards. The empty log at the end
    // then shows that no deletion notified, not even that of the selected item.
    select(2, TRUE);
    OwnerWindow::log().clear();

    // The result is the number of items left. Index 2 is the second "same", so the handles prove
    // which one went: objects[1] stays at 1 and objects[3] moves from 3 to 2.
    EXPECT_EQ(sendShort(LM_DELETEITEM, MPFROMSHORT(2)), 3);
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "same", "b"}));
    EXPECT_EQ(PVOIDFROMMR(send(LM_QUERYITEMHANDLE, MPFROMSHORT(1))), &objects[1]);
    EXPECT_EQ(PVOIDFROMMR(send(LM_QUERYITEMHANDLE, MPFROMSHORT(2))), &objects[3]);
    EXPECT_EQ(widget->count(), 3);
    EXPECT_EQ(query(LIT_FIRST), LIT_NONE);   // the selected item went with it

    // A bad index deletes nothing, and the result is the unchanged count.
    EXPECT_EQ(sendShort(LM_DELETEITEM, MPFROMSHORT(9)), 3);
    EXPECT_EQ(sendShort(LM_DELETEITEM, MPFROMSHORT(0)), 2);
    EXPECT_TRUE(LONGFROMMR(send(LM_DELETEALL)));
    EXPECT_EQ(sendShort(LM_QUERYITEMCOUNT), 0);
    EXPECT_EQ(widget->count(), 0);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(ListBoxTest, QueriesTheSelectionFromTheFirstAfterAnIndexAndAtTheCursor)
{
    // An empty list has neither a selection nor a cursor.
    EXPECT_EQ(query(LIT_FIRST), LIT_NONE);
    EXPECT_EQ(query(LIT_CURSOR), LIT_NONE);
    EXPECT_EQ(LONGFROMMR(send(LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_CURSOR)))), 0xFFFFu);

    for (const char* t : {"0", "1", "2", "3", "4"})
        insert(LIT_END, t);
    // The first item gets the cursor, and nothing is selected.
    EXPECT_EQ(query(LIT_CURSOR), 0);
    EXPECT_EQ(query(LIT_FIRST), LIT_NONE);

    select(1, TRUE);
    select(3, TRUE);
    struct Row {
        SHORT from;
        SHORT expected;
    };
    // With 1 and 3 selected, a query from 0 finds 1, but a query from 1 finds 3, because the start
    // index itself is left out. An index past the end finds nothing.
    for (Row r : {Row{LIT_FIRST, 1}, Row{0, 1}, Row{1, 3}, Row{2, 3}, Row{3, LIT_NONE}, Row{4, LIT_NONE}, Row{9, LIT_NONE}})
        EXPECT_EQ(query(r.from), r.expected) << r.from;
    // Selecting by message leaves the cursor where it was.
    EXPECT_EQ(query(LIT_CURSOR), 0);

    // A click moves the cursor and toggles the item, as the user sees it.
    QPoint at = itemCenter(3);
    OwnerWindow::log().clear();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    EXPECT_EQ(query(LIT_CURSOR), 3);
    // Item 3 was selected by message, so the click turned it off and nothing selected follows item
    // 1. Press and release together make one LN_SELECT.
    EXPECT_EQ(query(1), LIT_NONE);
    EXPECT_EQ(notifications(), std::vector<USHORT>{LN_SELECT});
}

TEST_F(ListBoxTest, TheCursorAfterADeletionStaysWithItsItemOrTakesTheNextOne)
{
    for (const char* t : {"0", "1", "2", "3", "4"})
        insert(LIT_END, t);
    QPoint at = itemCenter(3);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    ASSERT_EQ(query(LIT_CURSOR), 3);
    // "4" is selected so that deleting it while it holds the cursor would reveal a selection that
    // jumps to the item taking over.
    select(4, TRUE);

    // The rows run in order on a shrinking list, with the cursor starting at index 3. Deleting 0
    // leaves 1 2 3 4 and the cursor at 2, still on "3". Deleting 2 leaves 1 2 4, cursor on "4".
    // Deleting 2 again removes the last item, so the cursor falls back to 1, on "2". Deleting 0
    // leaves only "2" at 0, and the final deletion leaves no cursor.
    struct Row {
        SHORT deleted;
        SHORT cursor;
        const char* cursorText;
    };
    // "3" has the cursor: a deletion above moves it with its item; deleting
    // its own item leaves it on the next one, or on the new last item.
    for (Row r : {Row{0, 2, "3"}, Row{2, 2, "4"}, Row{2, 1, "2"}, Row{0, 0, "2"}, Row{0, LIT_NONE, ""}}) {
        send(LM_DELETEITEM, MPFROMSHORT(static_cast<USHORT>(r.deleted)));
        EXPECT_EQ(query(LIT_CURSOR), r.cursor) << r.deleted;
        if (r.cursor != LIT_NONE) {
            EXPECT_EQ(text(r.cursor), r.cursorText);
            EXPECT_EQ(widget->currentRow(), r.cursor) << "the widget shows the cursor";
        }
    }
    // The selected "4" went with its deletion and selected nothing else.
    EXPECT_EQ(query(LIT_FIRST), LIT_NONE);
}

TEST_F(ListBoxTest, InsertingKeepsSelectionAndCursorWithTheirItems)
{
    for (const char* t : {"a", "b", "c"})
        insert(LIT_END, t);
    select(1, TRUE);
    // Everything moves down by one: the selected "b" goes from 1 to 2, and the cursor goes with
    // "a" from 0 to 1.
    insert(0, "new");
    EXPECT_EQ(query(LIT_FIRST), 2);
    EXPECT_EQ(text(query(LIT_CURSOR)), "a");
    EXPECT_TRUE(widget->item(2)->isSelected());
    EXPECT_FALSE(widget->item(1)->isSelected());
}

TEST_F(ListBoxTest, SelectItemNotifiesOnceForEveryCall)
{
    for (const char* t : {"0", "1", "2"})
        insert(LIT_END, t);
    struct Row {
        SHORT index;
        BOOL on;
        BOOL result;
        std::vector<USHORT> codes;
    };
    // The rows build on each other. Selecting an item that is already selected still notifies,
    // while a failed call does not. LIT_NONE is refused with TRUE, but with FALSE it deselects
    // everything, here item 2, which the third row left selected.
    const Row rows[] = {
        {0, TRUE, TRUE, {LN_SELECT}},  {0, TRUE, TRUE, {LN_SELECT}},   {2, TRUE, TRUE, {LN_SELECT}},
        {0, FALSE, TRUE, {LN_SELECT}}, {5, TRUE, FALSE, {}},           {LIT_NONE, TRUE, FALSE, {}},
        {LIT_NONE, FALSE, TRUE, {LN_SELECT}},
    };
    for (const Row& r : rows) {
        OwnerWindow::log().clear();
        EXPECT_EQ(select(r.index, r.on), r.result) << r.index;
        EXPECT_EQ(notifications(), r.codes) << r.index;
    }
    EXPECT_EQ(query(LIT_FIRST), LIT_NONE);

    // Without LS_MULTIPLESEL selecting one item deselects the others.
    create(LS_NOADJUSTPOS);
    for (const char* t : {"0", "1", "2"})
        insert(LIT_END, t);
    select(0, TRUE);
    select(2, TRUE);
    EXPECT_EQ(query(LIT_FIRST), 2);
    EXPECT_EQ(query(2), LIT_NONE);
    EXPECT_EQ(widget->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(ListBoxTest, EnterAndDoubleClickTellTheOwner)
{
    for (const char* t : {"0", "1", "2"})
        insert(LIT_END, t);
    // Key_Return is the main key and Key_Enter the one on the keypad; both must count. Keys go to
    // the widget itself, not to its viewport.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        OwnerWindow::log().clear();
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
        EXPECT_EQ(notifications(), std::vector<USHORT>{LN_ENTER}) << key;
    }

    QPoint at = itemCenter(2);
    OwnerWindow::log().clear();
    // No press is sent first, so the double click alone has to move the cursor from 0 to 2, and
    // LN_ENTER must come without an LN_SELECT.
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    EXPECT_EQ(notifications(), std::vector<USHORT>{LN_ENTER});
    EXPECT_EQ(query(LIT_CURSOR), 2);   // the entry the owner then asks for
}

TEST_F(ListBoxTest, FocusChangesTellTheOwner)
{
    // The focus events are sent directly, so the test does not depend on the window becoming
    // active.
    for (auto [type, code] : {std::pair{QEvent::FocusIn, LN_SETFOCUS}, std::pair{QEvent::FocusOut, LN_KILLFOCUS}}) {
        OwnerWindow::log().clear();
        QFocusEvent e(type, Qt::OtherFocusReason);
        QApplication::sendEvent(widget, &e);
        EXPECT_EQ(notifications(), std::vector<USHORT>{code});
    }
}

TEST_F(ListBoxTest, RightClickReachesTheOwnerAsContextMenu)
{
    insert(LIT_END, "0");
    QPoint at = itemCenter(0);
    OwnerWindow::log().clear();
    mouse(QEvent::MouseButtonPress, Qt::RightButton, at);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, at);
    // WM_CONTROL is kept in the filter so that a selection notice caused by the right click would
    // show up in the sequence.
    auto seen = OwnerWindow::log().only({WM_CONTROL, WM_CONTEXTMENU});
    ASSERT_TRUE(isSequence(seen, {{WM_CONTEXTMENU}}));
    EXPECT_EQ(SHORT2FROMMP(seen[0].mp2), 0);   // by the mouse
    // The point is in the list box's own coordinates, y up.
    QPoint inListBox = widget->viewport()->mapTo(widget, at);
    EXPECT_EQ(SHORT1FROMMP(seen[0].mp1), inListBox.x());
    // The box is 200 high, so a point 10 below its top edge is reported as 200 - 1 - 10 = 189.
    EXPECT_EQ(SHORT2FROMMP(seen[0].mp1), 200 - 1 - inListBox.y());
    EXPECT_EQ(query(LIT_FIRST), LIT_NONE);     // a right click selects nothing

    OwnerWindow::log().clear();
    // Shift+F10 is the usual keyboard way to ask for a context menu.
    QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::sendEvent(widget, &menuKey);
    seen = OwnerWindow::log().only({WM_CONTROL, WM_CONTEXTMENU});
    ASSERT_TRUE(isSequence(seen, {{WM_CONTEXTMENU}}));
    EXPECT_EQ(SHORT2FROMMP(seen[0].mp2), 1);   // by the keyboard
}

TEST_F(ListBoxTest, PresentationParametersRoundTripAndReachTheWidget)
{
    // Colours are packed as 0x00RRGGBB, so bg is red FF, green FF, blue E0, which the palette
    // checks below spell out.
    ULONG bg = 0x00FFFFE0, fg = 0x00102030;
    char font[32] = "8.Helv";
    ASSERT_TRUE(WinSetPresParam(lb, PP_BACKGROUNDCOLOR, 4, &bg));
    ASSERT_TRUE(WinSetPresParam(lb, PP_FOREGROUNDCOLOR, 4, &fg));
    ASSERT_TRUE(WinSetPresParam(lb, PP_FONTNAMESIZE, 31, font));

    ULONG value = 0, id = 0;
    EXPECT_EQ(WinQueryPresParam(lb, PP_BACKGROUNDCOLOR, 0, &id, 4, &value, 0), 4u);
    EXPECT_EQ(id, PP_BACKGROUNDCOLOR);
    EXPECT_EQ(value, bg);
    EXPECT_EQ(WinQueryPresParam(lb, PP_FOREGROUNDCOLOR, 0, nullptr, 4, &value, 0), 4u);
    EXPECT_EQ(value, fg);
    char back[32];
    std::memset(back, 'x', sizeof(back));
    // 31 bytes were passed in, but the size returned is that of the string: six characters and the
    // terminator. The buffer is filled with 'x' beforehand so the terminator has to come from the
    // query.
    EXPECT_EQ(WinQueryPresParam(lb, PP_FONTNAMESIZE, 0, nullptr, sizeof(back), back, 0), 7u);
    EXPECT_STREQ(back, "8.Helv");

    // The items are drawn on Base with Text, in the view's font.
    for (QWidget* w : {static_cast<QWidget*>(widget), widget->viewport()}) {
        EXPECT_EQ(w->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE0));
        EXPECT_EQ(w->palette().color(QPalette::Text), QColor(0x10, 0x20, 0x30));
    }
    // The number before the dot in "8.Helv" is the point size, and the name after it has to give a
    // sans serif hint.
    EXPECT_EQ(widget->font().pointSize(), 8);
    EXPECT_EQ(widget->font().styleHint(), QFont::SansSerif);
}

}  // namespace
