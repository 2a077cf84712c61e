// The entry field (WC_ENTRYFIELD): one line of text with a text limit and
// a selection. The text is the window's text, kept in its record; the Qt
// line edit shows it and reports what the user types.
#include "kernel/input.h"
#include "controls/controlclasses.h"
#include "kernel/wincore.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

// PM's limit until EM_SETTEXTLIMIT says otherwise.
constexpr LONG defaultLimit = 32;

struct EntryFieldState : ControlState {
    LONG limit = defaultLimit;
    bool changed = false;
    int quiet = 0;      // set while the field itself updates the widget
    void textSet(WindowRecord& rec) override;
};

// PM's entry field keeps its selection while it has no focus; Qt's line
// edit drops it when it loses the focus, so it is kept here and given back.
class EntryWidget : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    void keepSelection(int from, int to)
    {
        from_ = from;
        to_ = to;
    }

protected:
    void focusOutEvent(QFocusEvent* e) override
    {
        if (hasSelectedText())
            keepSelection(static_cast<int>(selectionStart()), static_cast<int>(selectionEnd()));
        else
            keepSelection(cursorPosition(), cursorPosition());
        QLineEdit::focusOutEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        // A click places the cursor itself.
        if (e->reason() != Qt::MouseFocusReason && from_ >= 0)
            setSelection(from_, to_ - from_);
    }

private:
    int from_ = -1, to_ = -1;
};

EntryFieldState* stateOf(WindowRecord* rec) { return rec ? dynamic_cast<EntryFieldState*>(rec->control.get()) : nullptr; }

// The limit counts bytes, Qt's maximum length UTF-16 units: an edit whose
// bytes would not fit is refused, so that the field shows what it holds.
class ByteLimit : public QValidator {
public:
    ByteLimit(HWND hwnd, QObject* parent)
        : QValidator(parent)
        , hwnd_(hwnd)
    {
    }
    State validate(QString& input, int&) const override
    {
        EntryFieldState* st = stateOf(pmcore::find(hwnd_));
        bool fits = !st || st->limit < 0 || input.toUtf8().size() <= st->limit;
        return fits ? Acceptable : Invalid;
    }

private:
    HWND hwnd_;
};

QLineEdit* editOf(WindowRecord* rec) { return rec ? qobject_cast<QLineEdit*>(rec->widget.data()) : nullptr; }

// Cuts a UTF-8 text to at most limit bytes without splitting a character.
void cutToLimit(std::string& text, LONG limit)
{
    if (limit < 0 || text.size() <= static_cast<size_t>(limit))
        return;
    size_t n = static_cast<size_t>(limit);
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
}

void notifyOwner(WindowRecord& rec, USHORT code)
{
    if (rec.owner)
        WinSendMsg(rec.owner, WM_CONTROL, MPFROM2SHORT(rec.id, code), MPFROMHWND(rec.hwnd));
}

void mirrorText(WindowRecord& rec)
{
    EntryFieldState* st = stateOf(&rec);
    QLineEdit* e = editOf(&rec);
    if (!st || !e)
        return;
    ++st->quiet;
    e->setMaxLength(std::max<LONG>(st->limit, 0));
    e->setText(QString::fromUtf8(rec.text.c_str()));
    --st->quiet;
}

MRESULT setSelection(WindowRecord* rec, MPARAM mp1)
{
    QLineEdit* e = editOf(rec);
    if (!e)
        return MRFROMLONG(FALSE);
    int length = static_cast<int>(e->text().size());
    int from = std::clamp<int>(SHORT1FROMMP(mp1), 0, length);
    int to = std::clamp<int>(SHORT2FROMMP(mp1), 0, length);
    // The cursor goes to the second end, as PM's anchor and cursor.
    e->setSelection(from, to - from);
    if (auto* w = dynamic_cast<EntryWidget*>(e))
        w->keepSelection(from, to);
    return MRFROMLONG(TRUE);
}

MRESULT querySelection(WindowRecord* rec)
{
    QLineEdit* e = editOf(rec);
    if (!e)
        return MRFROM2SHORT(0, 0);
    if (!e->hasSelectedText())
        return MRFROM2SHORT(static_cast<USHORT>(e->cursorPosition()), static_cast<USHORT>(e->cursorPosition()));
    int from = static_cast<int>(e->selectionStart());
    return MRFROM2SHORT(static_cast<USHORT>(from), static_cast<USHORT>(from + e->selectedText().size()));
}

MRESULT entryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    WindowRecord* rec = pmcore::find(hwnd);
    switch (msg) {
    case WM_CREATE:
        if (rec) {
            rec->control = std::make_unique<EntryFieldState>();
            cutToLimit(rec->text, defaultLimit);
            mirrorText(*rec);
        }
        return nullptr;
    case EM_SETTEXTLIMIT:
        if (EntryFieldState* st = stateOf(rec)) {
            st->limit = static_cast<SHORT>(SHORT1FROMMP(mp1));
            cutToLimit(rec->text, st->limit);
            mirrorText(*rec);
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(FALSE);
    case EM_SETSEL:
        return setSelection(rec, mp1);
    case EM_QUERYSEL:
        return querySelection(rec);
    case EM_QUERYCHANGED:
        if (EntryFieldState* st = stateOf(rec)) {
            bool was = st->changed;
            st->changed = false;
            return MRFROMLONG(was ? TRUE : FALSE);
        }
        return MRFROMLONG(FALSE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

QWidget* makeEntryField(WindowRecord& rec, QWidget* parent)
{
    auto* e = new EntryWidget(parent);
    // ES_MARGIN: a thin border; without it, the text alone.
    e->setFrame(false);
    if (rec.style & ES_MARGIN)
        e->setStyleSheet("QLineEdit { border: 1px solid palette(mid); padding: 0px 1px; }");
    e->setReadOnly((rec.style & ES_READONLY) != 0);
    e->setFocusPolicy((rec.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    HWND hwnd = rec.hwnd;
    e->setValidator(new ByteLimit(hwnd, e));
    QObject::connect(e, &QLineEdit::textChanged, e, [hwnd](const QString& text) {
        WindowRecord* r = pmcore::find(hwnd);
        EntryFieldState* st = stateOf(r);
        if (!st || st->quiet)
            return;
        r->text = text.toUtf8().toStdString();
        cutToLimit(r->text, st->limit);
        st->changed = true;
        notifyOwner(*r, EN_CHANGE);
    });
    pminput::install(e);
    return e;
}

}  // namespace

void EntryFieldState::textSet(WindowRecord& rec)
{
    cutToLimit(rec.text, limit);
    changed = true;
    mirrorText(rec);
}

namespace pmclasses {

void registerEntryField() { pmcore::registerSystemClass(WC_ENTRYFIELD, entryFieldProc, 0, makeEntryField); }

}  // namespace pmclasses
