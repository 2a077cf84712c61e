// The list box control (WC_LISTBOX). Items, their selection and the cursor
// are the list box's own state, kept behind its handle; the widget shows
// them and reports what the user changes.
//
// Indexes, counts and lengths come back as 16-bit values in the low half of
// the result, zero-extended: LIT_NONE is 0x0000FFFF, so callers read them
// with (SHORT)SHORT1FROMMR.
#include "kernel/input.h"
#include "controls/listboxstate.h"
#include "controls/listboxwidget.h"
#include "controls/controlclasses.h"
#include "kernel/wincore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Item indexes are SHORTs, which bounds the number of items.
constexpr size_t maxItems = 32767;

// One list box as seen while a single message is handled. The pointers are borrowed from the
// window record and looked up anew for each message. count() and valid() go through state, so test
// the object as a bool before calling them. The widget is separate from that test: it may be null
// while the state is there.
struct ListBox {
    WindowRecord* rec = nullptr;
    ListBoxState* state = nullptr;
    ListBoxWidget* widget = nullptr;

    explicit operator bool() const { return state != nullptr; }
    LONG count() const { return static_cast<LONG>(state->items.size()); }
    bool valid(LONG index) const { return state->valid(index); }
};

// The dynamic_cast leaves state null when the window has no control state or belongs to another
// class, so the result then tests false.
ListBox listBoxOf(HWND hwnd)
{
    ListBox lb;
    lb.rec = pmcore::find(hwnd);
    if (!lb.rec)
        return lb;
    lb.state = dynamic_cast<ListBoxState*>(lb.rec->control.get());
    lb.widget = qobject_cast<ListBoxWidget*>(lb.rec->widget.data());
    return lb;
}

// Going through SHORT and USHORT keeps the sign out of the upper half: -1 comes back as
// 0x0000FFFF, not 0xFFFFFFFF.
MRESULT shortResult(LONG value) { return MRFROMSHORT(static_cast<USHORT>(static_cast<SHORT>(value))); }

// Reads the low half as signed, so 0xFFFF becomes -1 and compares equal to the negative LIT_
// constants.
SHORT shortParam(MPARAM mp) { return static_cast<SHORT>(SHORT1FROMMP(mp)); }

QString shown(const std::string& bytes)
{
    // Invalid UTF-8 shows as replacement characters; the bytes stay as given.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Rows and item indexes must stay the same numbers, so each insertion or deletion in the state is
// repeated in the widget at the same index.
QModelIndex modelIndex(const ListBox& lb, LONG index)
{
    return lb.widget ? lb.widget->model()->index(index, 0) : QModelIndex();
}

// Shows the state's cursor and the selection of one item (or all) in the widget.
void mirrorCursor(const ListBox& lb)
{
    if (!lb.widget)
        return;
    // Without this, Qt's currentChanged would write the row straight back into the state.
    ListBoxWidget::Quiet quiet(lb.widget);
    QItemSelectionModel* sel = lb.widget->selectionModel();
    QModelIndex want = lb.valid(lb.state->cursor) ? modelIndex(lb, lb.state->cursor) : QModelIndex();
    // NoUpdate moves the current item without touching the selection, since cursor and selection
    // are kept separately.
    if (sel->currentIndex() != want)
        sel->setCurrentIndex(want, QItemSelectionModel::NoUpdate);
}

void mirrorSelection(const ListBox& lb, LONG index)
{
    if (!lb.widget || !lb.valid(index))
        return;
    ListBoxWidget::Quiet quiet(lb.widget);
    QItemSelectionModel* sel = lb.widget->selectionModel();
    QModelIndex mi = modelIndex(lb, index);
    bool want = lb.state->items[index].selected;
    if (sel->isSelected(mi) != want)
        sel->select(mi, want ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void mirrorAllSelections(const ListBox& lb)
{
    for (LONG i = 0; i < lb.count(); ++i)
        mirrorSelection(lb, i);
}

// Finds the place by binary search, so it relies on the items already being in this
// case-insensitive order. Equal texts go behind those present: "b" into "A", "B", "c" gives index
// 2.
LONG sortedPosition(const ListBox& lb, const std::string& text)
{
    const QString key = shown(text);
    auto& items = lb.state->items;
    auto it = std::upper_bound(items.begin(), items.end(), key, [](const QString& k, const ListBoxItem& item) {
        return k.compare(shown(item.text), Qt::CaseInsensitive) < 0;
    });
    return static_cast<LONG>(it - items.begin());
}

MRESULT insertItem(ListBox& lb, SHORT where, const char* text)
{
    // At most 32767 items keeps both the last index, 32766, and the count within a SHORT.
    if (!text || lb.state->items.size() >= maxItems)
        return shortResult(LIT_ERROR);
    std::string bytes(text);
    LONG index;
    // The negative constants are sorted out first, and any other negative position is an error. A
    // position past the end is not: 10 in a list of three items becomes 3.
    if (where == LIT_END)
        index = lb.count();
    else if (where == LIT_SORTASCENDING)
        index = sortedPosition(lb, bytes);
    else if (where >= 0)
        index = std::min<LONG>(where, lb.count());
    else
        return shortResult(LIT_ERROR);

    lb.state->items.insert(lb.state->items.begin() + index, ListBoxItem{bytes, nullptr, false});
    // A list with items always has a cursor, on the first item at first (it
    // selects nothing); otherwise it stays with its item.
    LONG& cursor = lb.state->cursor;
    if (cursor == LIT_NONE)
        cursor = 0;
    else if (index <= cursor)
        ++cursor;
    if (lb.widget) {
        ListBoxWidget::Quiet quiet(lb.widget);
        auto* item = new QListWidgetItem(shown(bytes));
        // Setting the flags outright drops the drag and check flags that Qt gives a new item by
        // default.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        lb.widget->insertItem(index, item);
    }
    mirrorCursor(lb);
    return shortResult(index);
}

// Returns the number of items left. An invalid index deletes nothing and gets the unchanged count,
// not an error.
MRESULT deleteItem(ListBox& lb, SHORT index)
{
    if (lb.valid(index)) {
        lb.state->items.erase(lb.state->items.begin() + index);
        // Must follow the erase, because it compares the cursor with the new item count.
        lb.state->cursorAfterDelete(index);
        if (lb.widget) {
            // Removing a row can make Qt change its selection and current item by itself. Quiet
            // keeps that from notifying the owner or overwriting the cursor just worked out;
            // mirrorCursor then puts the widget right.
            ListBoxWidget::Quiet quiet(lb.widget);
            // takeItem hands ownership back to the caller, so the item has to be deleted here.
            delete lb.widget->takeItem(index);
        }
        mirrorCursor(lb);
    }
    return shortResult(lb.count());
}

MRESULT deleteAll(ListBox& lb)
{
    lb.state->items.clear();
    // Back to LIT_NONE, so that the next insertion puts the cursor on item 0.
    lb.state->cursor = LIT_NONE;
    if (lb.widget) {
        ListBoxWidget::Quiet quiet(lb.widget);
        lb.widget->clear();
    }
    return MRFROMLONG(TRUE);
}

MRESULT setItemText(ListBox& lb, SHORT index, const char* text)
{
    if (!lb.valid(index) || !text)
        return MRFROMLONG(FALSE);
    lb.state->items[index].text = text;
    if (lb.widget)
        if (QListWidgetItem* item = lb.widget->item(index))
            item->setText(shown(lb.state->items[index].text));
    return MRFROMLONG(TRUE);
}

// Copies at most cchMax - 1 bytes plus a terminator and returns the length without it: "Hello"
// with cchMax 4 gives "Hel" and 3. For an invalid index the buffer becomes an empty string, so the
// caller does not read stale text.
MRESULT queryItemText(ListBox& lb, SHORT index, USHORT cchMax, char* buffer)
{
    if (!buffer || cchMax == 0)
        return shortResult(0);
    if (!lb.valid(index)) {
        buffer[0] = 0;
        return shortResult(0);
    }
    const std::string& text = lb.state->items[index].text;
    size_t n = std::min<size_t>(text.size(), cchMax - 1u);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return shortResult(static_cast<LONG>(n));
}

MRESULT queryItemTextLength(ListBox& lb, SHORT index)
{
    // LIT_ERROR rather than 0, which is the length of an empty text.
    if (!lb.valid(index))
        return shortResult(LIT_ERROR);
    return shortResult(static_cast<LONG>(lb.state->items[index].text.size()));
}

MRESULT setItemHandle(ListBox& lb, SHORT index, MPARAM handle)
{
    if (!lb.valid(index))
        return MRFROMLONG(FALSE);
    lb.state->items[index].handle = handle;
    return MRFROMLONG(TRUE);
}

MRESULT queryItemHandle(ListBox& lb, SHORT index)
{
    return lb.valid(index) ? lb.state->items[index].handle : nullptr;
}

// Deselecting LIT_NONE clears the whole selection; selecting it fails as an invalid index.
// Deselecting an item, or selecting one in a multiple-selection list, changes that item alone and
// leaves the cursor. Selecting in a single-selection list clears the others: with item 0 of three
// selected, selecting 2 leaves only 2 selected and the cursor on 2.
MRESULT selectItem(ListBox& lb, SHORT index, bool select)
{
    auto& items = lb.state->items;
    if (index == LIT_NONE && !select) {
        for (ListBoxItem& item : items)
            item.selected = false;
        mirrorAllSelections(lb);
    } else if (!lb.valid(index)) {
        return MRFROMLONG(FALSE);
    } else if (!select || (lb.rec->style & LS_MULTIPLESEL)) {
        items[index].selected = select;
        mirrorSelection(lb, index);
    } else {
        // With a single selection the cursor goes with the selection.
        for (LONG i = 0; i < lb.count(); ++i)
            items[i].selected = i == index;
        lb.state->cursor = index;
        mirrorAllSelections(lb);
        mirrorCursor(lb);
    }
    // The mirror calls are quiet, so this is the one notification for the message. It comes last
    // because the owner is called synchronously and may query the list box at once.
    if (lb.widget)
        lb.widget->notifyOwner(LN_SELECT);
    return MRFROMLONG(TRUE);
}

// Callers walk the selection by passing back the last result: with items 1 and 3 selected,
// LIT_FIRST gives 1, 1 gives 3 and 3 gives LIT_NONE. LIT_CURSOR returns the cursor's item whether
// or not it is selected.
MRESULT querySelection(ListBox& lb, SHORT from)
{
    if (from == LIT_CURSOR)
        return shortResult(lb.valid(lb.state->cursor) ? lb.state->cursor : LIT_NONE);
    if (from < LIT_FIRST)
        return shortResult(LIT_NONE);
    // LIT_FIRST is -1, so "the first selected item after -1" is the first.
    for (LONG i = from + 1; i < lb.count(); ++i)
        if (lb.state->items[i].selected)
            return shortResult(i);
    return shortResult(LIT_NONE);
}

MRESULT setTopIndex(ListBox& lb, SHORT index)
{
    // The scroll position lives only in the widget, so without one this fails.
    if (!lb.valid(index) || !lb.widget)
        return MRFROMLONG(FALSE);
    lb.widget->scrollToItem(lb.widget->item(index), QAbstractItemView::PositionAtTop);
    return MRFROMLONG(TRUE);
}

MRESULT listBoxMessage(ListBox& lb, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case LM_QUERYITEMCOUNT:
        return shortResult(lb.count());
    case LM_INSERTITEM:
        return insertItem(lb, shortParam(mp1), static_cast<const char*>(PVOIDFROMMP(mp2)));
    case LM_DELETEITEM:
        return deleteItem(lb, shortParam(mp1));
    case LM_DELETEALL:
        return deleteAll(lb);
    case LM_SETITEMTEXT:
        return setItemText(lb, shortParam(mp1), static_cast<const char*>(PVOIDFROMMP(mp2)));
    case LM_QUERYITEMTEXT:
        return queryItemText(lb, shortParam(mp1), SHORT2FROMMP(mp1), static_cast<char*>(PVOIDFROMMP(mp2)));
    case LM_QUERYITEMTEXTLENGTH:
        return queryItemTextLength(lb, shortParam(mp1));
    case LM_SETITEMHANDLE:
        return setItemHandle(lb, shortParam(mp1), mp2);
    case LM_QUERYITEMHANDLE:
        return queryItemHandle(lb, shortParam(mp1));
    case LM_SELECTITEM:
        return selectItem(lb, shortParam(mp1), LONGFROMMP(mp2) != 0);
    case LM_QUERYSELECTION:
        return querySelection(lb, shortParam(mp1));
    case LM_SETTOPINDEX:
        return setTopIndex(lb, shortParam(mp1));
    default:
        return nullptr;
    }
}

// A message handled in listBoxMessage must pass this test too; otherwise it goes to
// WinDefWindowProc.
bool isListBoxMessage(ULONG msg)
{
    return (msg >= LM_QUERYITEMCOUNT && msg <= LM_QUERYITEMHANDLE) || msg == LM_DELETEALL;
}

MRESULT listBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        if (WindowRecord* rec = pmcore::find(hwnd))
            rec->control = std::make_unique<ListBoxState>();
        return nullptr;
    case WM_CONTEXTMENU:
    case WM_BEGINDRAG:
        // The list box has no menu or drag of its own: its owner decides.
        if (WindowRecord* rec = pmcore::find(hwnd); rec && rec->owner)
            return WinSendMsg(rec->owner, msg, mp1, mp2);
        return nullptr;
    default:
        break;
    }
    if (isListBoxMessage(msg)) {
        ListBox lb = listBoxOf(hwnd);
        // Without a state the answer must not look like item 0, so insertion and selection queries
        // get their own failure values; the rest return zero.
        if (!lb) {
            if (msg == LM_INSERTITEM)
                return shortResult(LIT_ERROR);
            return msg == LM_QUERYSELECTION ? shortResult(LIT_NONE) : nullptr;
        }
        return listBoxMessage(lb, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

QWidget* makeListBoxWidget(WindowRecord& rec, QWidget* parent)
{
    // The widget gets the handle, not the record, and looks the state up whenever it needs it.
    auto* w = new ListBoxWidget(rec.hwnd, rec.style, parent);
    pminput::install(w);
    return w;
}

}  // namespace

// Expects the item to be erased already. With five items, deleting 1 moves a cursor on 3 to 2;
// deleting 4 under the cursor leaves four items and moves it to 3; deleting 2 under the cursor
// leaves it at 2.
void ListBoxState::cursorAfterDelete(LONG index)
{
    const LONG count = static_cast<LONG>(items.size());
    if (count == 0)
        cursor = LIT_NONE;
    else if (index < cursor || cursor >= count)
        --cursor;
}

namespace pmlistbox {

// The widget's way to the state when it records what the user selects or where the cursor moves.
ListBoxState* stateOf(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    return rec ? dynamic_cast<ListBoxState*>(rec->control.get()) : nullptr;
}

}  // namespace pmlistbox

namespace pmclasses {

void registerListBox() { pmcore::registerSystemClass(WC_LISTBOX, listBoxProc, 0, makeListBoxWidget); }

}  // namespace pmclasses
