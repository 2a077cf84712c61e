// The combo box (WC_COMBOBOX) as a drop-down list: its rows and the
// selected row are its own state, kept behind its handle. Its rectangle
// includes the dropped list; the Qt combo box takes the top of it and the
// rest lets the pointer through to the windows below.
#include "kernel/input.h"
#include "controls/controlclasses.h"
#include "kernel/wincore.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps a drop-down list's rows and selected row in a ComboBoxState behind the window handle and
// copies each change into a QComboBox. Messages pass from comboBoxProc to comboMessage and its
// helpers, which change the state first and then the widget, with `quiet` raised meanwhile. A
// user's pick runs the other way: the widget's index signal reaches selectRow, and the owner is
// then sent CBN_LBSELECT. Changes made by message send no such notice.
constexpr size_t maxItems = 32767;

struct ComboBoxState : ControlState {
    std::vector<std::string> items;
    LONG selected = LIT_NONE;
    // Above zero while this code itself changes the widget; the index signal handler then returns
    // at once. Each increment needs its decrement, or later picks by the user would be ignored.
    int quiet = 0;
    bool valid(LONG i) const { return i >= 0 && i < static_cast<LONG>(items.size()); }
};

// The window: the closed combo box at its top, the rest see-through.
class ComboHost : public QWidget {
public:
    explicit ComboHost(QWidget* parent)
        : QWidget(parent)
        , combo(new QComboBox(this))
    {
        combo->setEditable(false);
        // Focus given to the host window goes on to the combo box inside it.
        setFocusProxy(combo);
    }

    QComboBox* combo;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // For a host 200 wide and 150 high with a size hint of 25, the combo box and the mask both
        // cover 200 by 25, and the lower 125 rows of pixels belong to the windows below. The mask
        // stays one pixel high even when h is 0.
        int h = std::min(combo->sizeHint().height(), height());
        combo->setGeometry(0, 0, width(), h);
        setMask(QRegion(0, 0, width(), std::max(h, 1)));
    }
};

// One lookup's result, made afresh for each message or signal. Any member can be null: no record
// for the handle, no state before WM_CREATE, or no ComboHost as its widget.
struct Combo {
    WindowRecord* rec = nullptr;
    ComboBoxState* state = nullptr;
    QComboBox* widget = nullptr;
};

Combo comboOf(HWND hwnd)
{
    Combo c;
    c.rec = pmcore::find(hwnd);
    if (!c.rec)
        return c;
    c.state = dynamic_cast<ComboBoxState*>(c.rec->control.get());
    if (auto* host = dynamic_cast<ComboHost*>(c.rec->widget.data()))
        c.widget = host->combo;
    return c;
}

// Goes through SHORT so that a negative code such as LIT_NONE arrives as its 16-bit pattern in the
// low word.
MRESULT shortResult(LONG v) { return MRFROMSHORT(static_cast<USHORT>(static_cast<SHORT>(v))); }

// The window text of a drop-down list is the selected row's.
void selectRow(Combo& c, LONG index)
{
    c.state->selected = index;
    // An index that names no row empties the window text and shows Qt's -1, no current row.
    c.rec->text = c.state->valid(index) ? c.state->items[index] : std::string();
    if (c.widget) {
        ++c.state->quiet;
        c.widget->setCurrentIndex(c.state->valid(index) ? index : -1);
        --c.state->quiet;
    }
}

MRESULT insertItem(Combo& c, SHORT where, const char* text)
{
    // The row limit keeps every index and the count within a SHORT, which is how the replies carry
    // them.
    if (!text || c.state->items.size() >= maxItems)
        return shortResult(LIT_ERROR);
    LONG count = static_cast<LONG>(c.state->items.size());
    LONG index;
    // With rows "a" and "c", LIT_SORTASCENDING puts "b" at 1, and a second "a" after the first.
    // The search is bytewise and relies on the rows being sorted already. A position past the end
    // is cut to the count, so 9 becomes 2 here.
    if (where == LIT_END)
        index = count;
    else if (where == LIT_SORTASCENDING)
        index = static_cast<LONG>(std::upper_bound(c.state->items.begin(), c.state->items.end(), std::string(text))
                                  - c.state->items.begin());
    else if (where >= 0)
        index = std::min<LONG>(where, count);
    else
        return shortResult(LIT_ERROR);
    c.state->items.insert(c.state->items.begin() + index, text);
    // Keeps the same row selected: with row 1 selected, an insertion at 1 moves the selection to
    // 2. The window text needs no change, and LIT_NONE, being negative, is not moved.
    if (c.state->selected >= index)
        ++c.state->selected;
    if (c.widget) {
        ++c.state->quiet;
        c.widget->insertItem(index, QString::fromUtf8(text));
        // Qt makes the first row put into an empty combo box current by itself; this restores the
        // selection held in the state.
        c.widget->setCurrentIndex(c.state->valid(c.state->selected) ? c.state->selected : -1);
        --c.state->quiet;
    }
    return shortResult(index);
}

// Replies with the number of rows left, also when the index named no row and nothing was deleted.
MRESULT deleteItem(Combo& c, SHORT index)
{
    if (c.state->valid(index)) {
        c.state->items.erase(c.state->items.begin() + index);
        if (c.widget) {
            ++c.state->quiet;
            c.widget->removeItem(index);
            --c.state->quiet;
        }
        LONG sel = c.state->selected;
        // Runs after the row is erased, since selectRow reads the text by the new index. With row
        // 3 selected, deleting 1 makes it 2, deleting 3 leaves none selected, and deleting 5
        // changes nothing.
        selectRow(c, sel == index ? LIT_NONE : sel > index ? sel - 1 : sel);
    }
    return shortResult(static_cast<LONG>(c.state->items.size()));
}

MRESULT queryItemText(Combo& c, SHORT index, USHORT cchMax, char* buffer)
{
    if (!buffer || cchMax == 0)
        return shortResult(0);
    buffer[0] = 0;
    if (!c.state->valid(index))
        return shortResult(0);
    const std::string& t = c.state->items[index];
    // cchMax includes the closing zero: "Monday" with cchMax 4 gives "Mon" and the reply 3.
    size_t n = std::min<size_t>(t.size(), cchMax - 1u);
    std::memcpy(buffer, t.data(), n);
    buffer[n] = 0;
    return shortResult(static_cast<LONG>(n));
}

MRESULT comboMessage(Combo& c, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Read as signed, so that the negative LIT_ codes can be told from row numbers.
    SHORT index = static_cast<SHORT>(SHORT1FROMMP(mp1));
    switch (msg) {
    case LM_QUERYITEMCOUNT:
        return shortResult(static_cast<LONG>(c.state->items.size()));
    case LM_INSERTITEM:
        return insertItem(c, index, static_cast<const char*>(PVOIDFROMMP(mp2)));
    case LM_DELETEITEM:
        return deleteItem(c, index);
    case LM_DELETEALL:
        c.state->items.clear();
        if (c.widget) {
            ++c.state->quiet;
            c.widget->clear();
            --c.state->quiet;
        }
        // Clearing the rows leaves the selected index and window text behind; this resets both.
        selectRow(c, LIT_NONE);
        return MRFROMLONG(TRUE);
    case LM_SELECTITEM:
        // A nonzero mp2 selects the row, zero deselects it. Deselecting a row that is not the
        // selected one does nothing and still replies TRUE.
        if (LONGFROMMP(mp2)) {
            if (!c.state->valid(index))
                return MRFROMLONG(FALSE);
            selectRow(c, index);
        } else if (index == LIT_NONE || index == c.state->selected) {
            selectRow(c, LIT_NONE);
        }
        return MRFROMLONG(TRUE);
    // With row 2 selected, a query from LIT_FIRST gives 2 and a query from 2 gives LIT_NONE, so a
    // caller looping through selections ends.
    case LM_QUERYSELECTION:
        // One row at most: the first selected one after `index`.
        return shortResult(c.state->selected > index || (index == LIT_FIRST && c.state->valid(c.state->selected))
                               ? c.state->selected
                               : LIT_NONE);
    case LM_QUERYITEMTEXT:
        return queryItemText(c, index, SHORT2FROMMP(mp1), static_cast<char*>(PVOIDFROMMP(mp2)));
    case LM_QUERYITEMTEXTLENGTH:
        return shortResult(c.state->valid(index) ? static_cast<LONG>(c.state->items[index].size()) : LIT_ERROR);
    case CBM_SHOWLIST:
        if (c.widget) {
            if (SHORT1FROMMP(mp1))
                c.widget->showPopup();
            else
                c.widget->hidePopup();
        }
        return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING:
        return MRFROMLONG(c.widget && c.widget->view() && c.widget->view()->isVisible() ? TRUE : FALSE);
    default:
        return nullptr;
    }
}

bool isComboMessage(ULONG msg)
{
    // Relies on the numeric order of the LM_ values. A message inside the range that comboMessage
    // has no case for gets null there and does not reach WinDefWindowProc.
    return (msg >= LM_QUERYITEMCOUNT && msg <= LM_QUERYITEMTEXT) || msg == LM_DELETEALL || msg == CBM_SHOWLIST
        || msg == CBM_ISLISTSHOWING;
}

MRESULT comboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        if (WindowRecord* rec = pmcore::find(hwnd)) {
            rec->control = std::make_unique<ComboBoxState>();
            // The window text mirrors the selected row, and a new list has none.
            rec->text.clear();
        }
        return nullptr;
    }
    if (isComboMessage(msg)) {
        Combo c = comboOf(hwnd);
        // Null would read as row 0 for these two messages, so without a state they reply LIT_NONE
        // instead.
        if (!c.state)
            return msg == LM_QUERYSELECTION || msg == LM_INSERTITEM ? shortResult(LIT_NONE) : nullptr;
        return comboMessage(c, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

QWidget* makeComboBox(WindowRecord& rec, QWidget* parent)
{
    auto* host = new ComboHost(parent);
    host->combo->setFocusPolicy((rec.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    HWND hwnd = rec.hwnd;
    // The user's pick becomes the selected row, and the owner hears of it.
    QObject::connect(host->combo, &QComboBox::currentIndexChanged, host, [hwnd](int index) {
        Combo c = comboOf(hwnd);
        // Lets through only changes the user made; those from insertItem, deleteItem, selectRow
        // and LM_DELETEALL arrive with quiet raised.
        if (!c.state || c.state->quiet)
            return;
        // The state and window text are updated before the owner is told, so a query from its
        // handler returns the new row.
        selectRow(c, index);
        if (c.rec->owner)
            WinSendMsg(c.rec->owner, WM_CONTROL, MPFROM2SHORT(c.rec->id, CBN_LBSELECT), MPFROMHWND(hwnd));
    });
    pminput::install(host->combo);
    return host;
}

}  // namespace

namespace pmclasses {

void registerComboBox() { pmcore::registerSystemClass(WC_COMBOBOX, comboBoxProc, 0, makeComboBox); }

}  // namespace pmclasses
