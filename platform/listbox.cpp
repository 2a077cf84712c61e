// The list box control (WC_LISTBOX). Item texts and handles are the list
// box's own state, kept behind its handle; the widget shows the texts and
// owns the selection and the cursor.
//
// Indexes, counts and lengths come back as 16-bit values in the low half of
// the result, zero-extended: LIT_NONE is 0x0000FFFF, so callers read them
// with (SHORT)SHORT1FROMMR.
#include "input.h"
#include "listboxwidget.h"
#include "systemclasses.h"
#include "wincore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Item indexes are SHORTs, which bounds the number of items.
constexpr size_t maxItems = 32767;

// One row as the list box knows it. The text stays as raw bytes, so a query returns what was
// stored even where the widget shows replacement characters. The handle is null until
// LM_SETITEMHANDLE sets it.
struct ListBoxItem {
    std::string text;   // the bytes as given
    MPARAM handle = nullptr;
};

struct ListBoxState : ControlState {
    std::vector<ListBoxItem> items;
};

// What listBoxOf looks up for one message. It tests true when the state exists, but the widget can
// still be null, so code that touches the widget checks it first.
struct ListBox {
    WindowRecord* rec = nullptr;
    ListBoxState* state = nullptr;
    ListBoxWidget* widget = nullptr;

    explicit operator bool() const { return state != nullptr; }
    LONG count() const { return static_cast<LONG>(state->items.size()); }
    // Takes a LONG so that a negative SHORT such as LIT_NONE stays negative and is refused.
    bool valid(LONG index) const { return index >= 0 && index < count(); }
};

// The state cast yields null for a window that holds another kind of control, so such a handle
// gives a ListBox that tests false, just like an unknown one.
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

// Narrows through SHORT and then USHORT so that a negative value is not sign-extended into the
// upper half: -1 becomes 0x0000FFFF, while 5 stays 5.
MRESULT shortResult(LONG value) { return MRFROMSHORT(static_cast<USHORT>(static_cast<SHORT>(value))); }

SHORT shortParam(MPARAM mp) { return static_cast<SHORT>(SHORT1FROMMP(mp)); }

QString shown(const std::string& bytes)
{
    // Invalid UTF-8 shows as replacement characters; the bytes stay as given.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QModelIndex modelIndex(const ListBox& lb, LONG index)
{
    return lb.widget ? lb.widget->model()->index(index, 0) : QModelIndex();
}

// Binary search for the first item that sorts after the text, ignoring case, so an equal text goes
// behind those already there: "banana" into "apple", "Banana", "cherry" gives 2. The result is a
// sorted place only if the items are already in this order, which inserts at explicit positions do
// not ensure.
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
    // The limit keeps the highest index at 32766 and the count at 32767, which both fit a SHORT
    // result.
    if (!text || lb.state->items.size() >= maxItems)
        return shortResult(LIT_ERROR);
    std::string bytes(text);
    LONG index;
    // The two special positions are tested first and other negative ones are refused. A position
    // past the end is cut to the count, so 10 in a list of 3 items gives 3.
    if (where == LIT_END)
        index = lb.count();
    else if (where == LIT_SORTASCENDING)
        index = sortedPosition(lb, bytes);
    else if (where >= 0)
        index = std::min<LONG>(where, lb.count());
    else
        return shortResult(LIT_ERROR);

    const bool wasEmpty = lb.state->items.empty();
    // State and widget must get the row at the same index, since later messages use one index for
    // both.
    lb.state->items.insert(lb.state->items.begin() + index, ListBoxItem{bytes, nullptr});
    if (lb.widget) {
        ListBoxWidget::Quiet quiet(lb.widget);
        auto* item = new QListWidgetItem(shown(bytes));
        // Replaces the default flags, which would also allow dragging and check marks.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        lb.widget->insertItem(index, item);
        // A list with items always has a cursor; putting it on the first
        // item selects nothing.
        if (wasEmpty)
            lb.widget->selectionModel()->setCurrentIndex(modelIndex(lb, 0), QItemSelectionModel::NoUpdate);
    }
    return shortResult(index);
}

// Returns the number of items left. With an index out of range nothing is removed and the
// unchanged count comes back.
MRESULT deleteItem(ListBox& lb, SHORT index)
{
    if (lb.valid(index)) {
        lb.state->items.erase(lb.state->items.begin() + index);
        if (lb.widget) {
            ListBoxWidget::Quiet quiet(lb.widget);
            // takeItem detaches the row and passes its ownership to the caller, so the delete is
            // what frees it.
            delete lb.widget->takeItem(index);
        }
    }
    return shortResult(lb.count());
}

MRESULT deleteAll(ListBox& lb)
{
    lb.state->items.clear();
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

MRESULT queryItemText(ListBox& lb, SHORT index, USHORT cchMax, char* buffer)
{
    // A size of 0 has to be turned away here: there is no room for the terminator, and the
    // subtraction below would wrap to a huge limit.
    if (!buffer || cchMax == 0)
        return shortResult(0);
    if (!lb.valid(index)) {
        buffer[0] = 0;
        return shortResult(0);
    }
    const std::string& text = lb.state->items[index].text;
    // cchMax counts the terminator: "Monday" with a size of 5 copies "Mond", adds the zero byte
    // and returns 4.
    size_t n = std::min<size_t>(text.size(), cchMax - 1u);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return shortResult(static_cast<LONG>(n));
}

// Counts bytes without the terminator, so a buffer for LM_QUERYITEMTEXT needs one more.
MRESULT queryItemTextLength(ListBox& lb, SHORT index)
{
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

// Null means a bad index or an item whose handle was not set; the result does not tell them apart.
MRESULT queryItemHandle(ListBox& lb, SHORT index)
{
    return lb.valid(index) ? lb.state->items[index].handle : nullptr;
}

bool isSelected(const ListBox& lb, LONG index)
{
    return lb.widget && lb.widget->selectionModel()->isSelected(modelIndex(lb, index));
}

MRESULT selectItem(ListBox& lb, SHORT index, bool select)
{
    if (!lb.widget)
        return MRFROMLONG(FALSE);
    QItemSelectionModel* sel = lb.widget->selectionModel();
    {
        ListBoxWidget::Quiet quiet(lb.widget);
        // Tested before the range check, which would refuse LIT_NONE. Only deselecting takes this
        // branch; a request to select LIT_NONE goes on to fail as an invalid index.
        if (index == LIT_NONE && !select) {
            sel->clearSelection();
        } else if (!lb.valid(index)) {
            return MRFROMLONG(FALSE);
        } else if (!select) {
            sel->select(modelIndex(lb, index), QItemSelectionModel::Deselect);
        } else if (lb.widget->selectionMode() == QAbstractItemView::MultiSelection) {
            sel->select(modelIndex(lb, index), QItemSelectionModel::Select);
        } else {
            // With a single selection the cursor goes with the selection.
            sel->setCurrentIndex(modelIndex(lb, index), QItemSelectionModel::ClearAndSelect);
        }
    }
    // Placed after the block so that the Quiet guard has ended. An invalid index has already
    // returned, so it sends nothing, but a valid request notifies even if the selection was
    // already as asked.
    lb.widget->notifyOwner(LN_SELECT);
    return MRFROMLONG(TRUE);
}

// Callers walk a multiple selection by passing each result back in. With rows 1 and 4 selected,
// LIT_FIRST gives 1, then 1 gives 4, then 4 gives LIT_NONE.
MRESULT querySelection(ListBox& lb, SHORT from)
{
    if (!lb.widget)
        return shortResult(LIT_NONE);
    if (from == LIT_CURSOR) {
        LONG row = lb.widget->currentRow();
        // currentRow is -1 when there is no current item, which the range check turns into
        // LIT_NONE.
        return shortResult(lb.valid(row) ? row : LIT_NONE);
    }
    if (from < LIT_FIRST)
        return shortResult(LIT_NONE);
    // LIT_FIRST is -1, so "the first selected item after -1" is the first.
    for (LONG i = from + 1; i < lb.count(); ++i)
        if (isSelected(lb, i))
            return shortResult(i);
    return shortResult(LIT_NONE);
}

MRESULT setTopIndex(ListBox& lb, SHORT index)
{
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
        // mp1 carries two values here: the index in the low half and the buffer size, read as
        // unsigned, in the high half.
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

// Gate in front of listBoxMessage. A message added to that switch must lie in this range or be
// named here, otherwise it goes to WinDefWindowProc and its case is not reached.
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
        // Without state, the two messages whose zero result would read as the index of the first
        // item answer with their own codes; the rest return 0.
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
    auto* w = new ListBoxWidget(rec.hwnd, rec.style, parent);
    pminput::install(w);
    return w;
}

}  // namespace

namespace pmclasses {

void registerListBox() { pmcore::registerSystemClass(WC_LISTBOX, listBoxProc, 0, makeListBoxWidget); }

}  // namespace pmclasses
