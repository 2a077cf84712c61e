// Push buttons, check boxes and radio buttons.
#include "controls/button.h"
#include "controls/mnemonic.h"
#include "controls/controlclasses.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Implements push buttons, check boxes and radio buttons as window-procedure controls whose check
// state lives in a ButtonState behind the handle, while a Qt button displays it. WM_CREATE
// attaches that state; a handle without it is treated as no button. A click on the widget and a
// BM_CLICK message both end in pmbutton::click, which updates the state and then tells the owner
// by WM_COMMAND or WM_CONTROL. Check changes go through setCheck, which stores the value and has
// mirrorCheck copy it to the widget.
ButtonState* stateOf(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    return rec ? dynamic_cast<ButtonState*>(rec->control.get()) : nullptr;
}

bool isRadio(ULONG kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool isCheck(ULONG kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX; }

void mirrorCheck(HWND hwnd)
{
    ButtonState* st = stateOf(hwnd);
    auto* b = qobject_cast<QAbstractButton*>(pmcore::widgetOf(hwnd));
    if (!st || !b || !b->isCheckable())
        return;
    // Without the blocker, setChecked would emit toggled for a change the user did not make.
    QSignalBlocker block(b);
    b->setChecked(st->check != 0);
}

// Returns the previous check, which BM_SETCHECK passes on as its reply; 0 also stands for a handle
// that is no button.
USHORT setCheck(HWND hwnd, USHORT check)
{
    ButtonState* st = stateOf(hwnd);
    if (!st)
        return 0;
    USHORT old = st->check;
    st->check = check;
    mirrorCheck(hwnd);
    return old;
}

// Frame controls (FID_*) are the frame's, in no group of its controls.
bool isFrameControl(HWND hwnd)
{
    // A handle without a record counts as a frame control too, so groupOf's walk back stops at it.
    WindowRecord* r = pmcore::find(hwnd);
    return !r || r->id >= 0x8000;
}

// The windows of the button's group among its siblings: from the nearest
// WS_GROUP window at or before it up to the next one.
std::vector<HWND> groupOf(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    WindowRecord* parent = rec ? pmcore::find(rec->parent) : nullptr;
    if (!parent)
        return {hwnd};
    // The parent's children list runs from the top of the z-order; the
    // controls were created in order, each at the bottom.
    const auto& kids = parent->children;
    auto at = std::find(kids.begin(), kids.end(), hwnd);
    auto first = at;
    // The flag is tested before stepping back, so the WS_GROUP window itself belongs to the group.
    // With siblings A(WS_GROUP) B C D(WS_GROUP), a call for C walks back to A and then collects A,
    // B, C.
    while (first != kids.begin() && !isFrameControl(*(first - 1))) {
        WindowRecord* r = pmcore::find(*first);
        if (r && (r->style & WS_GROUP))
            break;
        --first;
    }
    std::vector<HWND> out;
    for (auto it = first; it != kids.end(); ++it) {
        WindowRecord* r = pmcore::find(*it);
        // The first window's own WS_GROUP opened this group and must not end it.
        if (it != first && r && (r->style & WS_GROUP))
            break;
        out.push_back(*it);
    }
    return out;
}

void notifyOwner(HWND hwnd, USHORT code)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (rec && rec->owner)
        WinSendMsg(rec->owner, WM_CONTROL, MPFROM2SHORT(rec->id, code), MPFROMHWND(hwnd));
}

MRESULT buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        if (WindowRecord* rec = pmcore::find(hwnd))
            rec->control = std::make_unique<ButtonState>();
        return nullptr;
    case BM_CLICK:
        pmbutton::click(hwnd);
        return nullptr;
    case BM_QUERYCHECK: {
        ButtonState* st = stateOf(hwnd);
        return MRFROMSHORT(st ? st->check : 0);
    }
    case BM_SETCHECK:
        return MRFROMSHORT(setCheck(hwnd, SHORT1FROMMP(mp1)));
    case BM_QUERYCHECKINDEX: {
        // The index of the checked radio button in this button's group.
        SHORT index = -1, i = 0;
        // Counts radio buttons only: in a group of a check box and two radio buttons with the
        // second one checked, the answer is 1. It stays -1 when none is checked.
        for (HWND h : groupOf(hwnd)) {
            if (!isRadio(pmbutton::kind(h)))
                continue;
            if (ButtonState* st = stateOf(h); st && st->check)
                index = i;
            ++i;
        }
        return MRFROMSHORT(static_cast<USHORT>(index));
    }
    case BM_SETDEFAULT:
        if (WindowRecord* rec = pmcore::find(hwnd)) {
            // The style bit is what isDefault reads and the Qt flag is what the user sees, so both
            // change together.
            if (SHORT1FROMMP(mp1))
                rec->style |= BS_DEFAULT;
            else
                rec->style &= ~BS_DEFAULT;
            if (auto* b = qobject_cast<QPushButton*>(rec->widget.data()))
                b->setDefault(SHORT1FROMMP(mp1) != 0);
        }
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

QWidget* makeButton(WindowRecord& rec, QWidget* parent)
{
    // Any style that is not one of the four check or radio styles gets a QPushButton, but click
    // sends WM_COMMAND for BS_PUSHBUTTON alone.
    ULONG kind = rec.style & BS_PRIMARYSTYLES;
    QAbstractButton* b;
    if (isRadio(kind)) {
        auto* r = new QRadioButton(parent);
        // Groups are the dialog's, not the parent widget's.
        r->setAutoExclusive(false);
        b = r;
    } else if (isCheck(kind)) {
        b = new QCheckBox(parent);
    } else {
        auto* p = new QPushButton(parent);
        // Qt's auto-default would let a focused button in a dialog become the default; here
        // BS_DEFAULT decides.
        p->setAutoDefault(false);
        p->setDefault((rec.style & BS_DEFAULT) != 0);
        b = p;
    }
    // setText derives a shortcut from an ampersand in the text, so the shortcut has to be cleared
    // after it.
    b->setText(pmmnemonic::forButton(rec.text));
    b->setShortcut(QKeySequence());     // the dialog manager handles mnemonics
    b->setFocusPolicy((rec.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // The handler keeps the handle, not the record, and looks the record up again at each click.
    HWND hwnd = rec.hwnd;
    // The user's click goes through the same path as BM_CLICK; the state
    // decides, the widget only shows it.
    QObject::connect(b, &QAbstractButton::clicked, b, [hwnd] {
        // Qt has already toggled the widget when clicked arrives, so it is first put back to the
        // stored check. A BS_CHECKBOX, which does not toggle itself, thus stays as it was until
        // its owner sends BM_SETCHECK.
        mirrorCheck(hwnd);
        pmbutton::click(hwnd);
    });
    return b;
}

}  // namespace

void ButtonState::textSet(WindowRecord& rec)
{
    if (auto* b = qobject_cast<QAbstractButton*>(rec.widget.data())) {
        b->setText(pmmnemonic::forButton(rec.text));
        b->setShortcut(QKeySequence());
    }
}

namespace pmbutton {

// The ~0u result matches no style, so isRadio, isCheck and isPushButton are false for a handle
// that is no button.
ULONG kind(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || !dynamic_cast<ButtonState*>(rec->control.get()))
        return ~0u;
    return rec->style & BS_PRIMARYSTYLES;
}

bool isButton(HWND hwnd) { return kind(hwnd) != ~0u; }

bool isPushButton(HWND hwnd) { return kind(hwnd) == BS_PUSHBUTTON; }

bool isDefault(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    // isPushButton comes first because it is false for a missing record, which keeps rec from
    // being read when null.
    return isPushButton(hwnd) && (rec->style & BS_DEFAULT);
}

void click(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || (rec->style & WS_DISABLED))
        return;
    ULONG k = kind(hwnd);
    if (k == BS_PUSHBUTTON) {
        if (rec->owner)
            WinSendMsg(rec->owner, WM_COMMAND, MPFROMSHORT(rec->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return;
    }
    if (k == BS_AUTOCHECKBOX) {
        ButtonState* st = stateOf(hwnd);
        // Any nonzero check toggles to 0, not just 1.
        setCheck(hwnd, st && st->check ? 0 : 1);
    } else if (k == BS_AUTORADIOBUTTON) {
        // Only automatic radio buttons are cleared; a plain BS_RADIOBUTTON in the same group keeps
        // its check, as its owner manages it.
        for (HWND h : groupOf(hwnd))
            if (h != hwnd && kind(h) == BS_AUTORADIOBUTTON)
                setCheck(h, 0);
        setCheck(hwnd, 1);
    }
    // Sent after the checks have changed, so an owner that queries them in its handler sees the
    // new state.
    notifyOwner(hwnd, BN_CLICKED);
}

}  // namespace pmbutton

namespace pmclasses {

void registerButton() { pmcore::registerSystemClass(WC_BUTTON, buttonProc, 0, makeButton); }

}  // namespace pmclasses
