// The keyboard of dialogs: focus walking, default and cancel keys, mnemonics.
#include "dialogs/dialogkeys.h"
#include "controls/button.h"
#include "controls/mnemonic.h"
#include "dialogs/dialogstate.h"
#include "kernel/wincore.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace {

// Turns key presses in a dialog into focus moves, button clicks and WM_COMMAND messages, by an
// event filter set on the dialog's widgets. Focus-in events record the control in the DialogState;
// a key that reaches the dialog window itself acts from that record. The walks read the state's
// item list, which is in tab order, and pick targets with a predicate. A filter result of true
// swallows the key, false leaves it to the widget.
bool hasClass(HWND hwnd, PCSZ name)
{
    WindowRecord* rec = pmcore::find(hwnd);
    return rec && rec->cls && rec->cls->name == name;
}

ULONG styleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

// A control the focus can go to: visible, enabled and not a static.
bool canFocus(HWND hwnd)
{
    ULONG s = styleOf(hwnd);
    return pmcore::find(hwnd) && (s & WS_VISIBLE) && !(s & WS_DISABLED) && !hasClass(hwnd, WC_STATIC);
}

// The reference points into the DialogState, so it must not be kept beyond the dialog's life. A
// window without a state gets the shared empty list.
const std::vector<HWND>& itemsOf(HWND dialog)
{
    static const std::vector<HWND> none;
    DialogState* st = pmdialog::state(dialog);
    return st ? st->items : none;
}

// The next (or previous) entry of `list` after `from` that passes `ok`, wrapping.
HWND step(const std::vector<HWND>& list, HWND from, bool forward, bool (*ok)(HWND))
{
    if (list.empty())
        return 0;
    auto at = std::find(list.begin(), list.end(), from);
    long n = static_cast<long>(list.size());
    // A `from` outside the list starts just beyond an end: with three entries, forward goes from
    // -1 to 0 and backward from 3 to (3 - 1 + 3) % 3 = 2.
    long i = at == list.end() ? (forward ? -1 : n) : at - list.begin();
    // The n-th try comes back to `from` itself, so a lone match returns the window it started
    // from.
    for (long k = 0; k < n; ++k) {
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        if (ok(list[i]))
            return list[i];
    }
    return 0;
}

bool isTabStop(HWND hwnd) { return canFocus(hwnd) && (styleOf(hwnd) & WS_TABSTOP); }

// The controls of the group that `hwnd` lies in.
std::vector<HWND> groupOf(HWND dialog, HWND hwnd)
{
    const auto& items = itemsOf(dialog);
    auto at = std::find(items.begin(), items.end(), hwnd);
    if (at == items.end())
        return {};
    // Back to the nearest WS_GROUP item, or to the first item if none has the style. With A and C
    // marked in A B C D, D gives C D and B gives A B.
    auto first = at;
    while (first != items.begin() && !(styleOf(*first) & WS_GROUP))
        --first;
    std::vector<HWND> out;
    for (auto it = first; it != items.end(); ++it) {
        // The first item usually carries WS_GROUP itself; without the exception the group would
        // come out empty.
        if (it != first && (styleOf(*it) & WS_GROUP))
            break;
        out.push_back(*it);
    }
    return out;
}

// The focus moved by the keyboard: Qt's style then draws the focus frame,
// as in any Qt dialog.
void focusControl(HWND hwnd, Qt::FocusReason reason)
{
    pmcore::setFocus(hwnd, reason);
}

// Moving onto an automatic radio button with the arrow keys checks it.
void arrowTo(HWND hwnd, bool forward)
{
    focusControl(hwnd, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (pmbutton::kind(hwnd) == BS_AUTORADIOBUTTON)
        WinSendMsg(hwnd, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
}

// The first control in tab order with the letter decides; true means one was found, even if
// nothing could be pressed or focused.
bool pressMnemonic(HWND dialog, QChar key)
{
    const auto& items = itemsOf(dialog);
    for (auto it = items.begin(); it != items.end(); ++it) {
        WindowRecord* rec = pmcore::find(*it);
        if (!rec || pmmnemonic::letter(rec->text) != key.toLower())
            continue;
        if (pmbutton::isButton(*it)) {
            // A hidden or disabled button still uses up the key, and a later control with the same
            // letter is not tried.
            if (!canFocus(*it))
                return true;
            focusControl(*it, Qt::ShortcutFocusReason);
            WinSendMsg(*it, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
            return true;
        }
        // A static's mnemonic goes to the control after it.
        for (auto next = it + 1; next != items.end(); ++next)
            if (canFocus(*next)) {
                focusControl(*next, Qt::ShortcutFocusReason);
                return true;
            }
        return true;
    }
    return false;
}

// One object serves all the watched widgets. It keeps nothing itself: what differs between dialogs
// is in their DialogState.
class DialogKeys : public QObject {
public:
    static DialogKeys* instance()
    {
        static DialogKeys* keys = new DialogKeys;
        return keys;
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::FocusIn)
            return false;
        auto* w = qobject_cast<QWidget*>(obj);
        HWND hwnd = pmcore::hwndOfWidget(w);
        HWND dialog = pmdialog::dialogOf(hwnd);
        if (!dialog)
            return false;
        if (e->type() == QEvent::FocusIn) {
            // The dialog window's own focus is not recorded, so the state keeps the last control.
            if (hwnd != dialog) {
                pmcore::noteFocus(hwnd);
                pmdialog::state(dialog)->focus = hwnd;
            }
            return false;
        }
        HWND focus = hwnd != dialog ? hwnd : pmdialog::state(dialog)->focus;
        return key(dialog, focus, static_cast<QKeyEvent*>(e));
    }

private:
    static bool key(HWND dialog, HWND focus, QKeyEvent* e)
    {
        // Keypad keys carry a modifier of their own; without this the keypad's Enter would fail
        // the NoModifier test below.
        Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            if (mods & (Qt::ControlModifier | Qt::AltModifier))
                return false;
            // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift; both go backward.
            bool forward = e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
            if (HWND next = step(itemsOf(dialog), focus, forward, isTabStop))
                focusControl(next, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // Swallowed even with no tab stop to go to, so that Qt's own focus chain does not move
            // the focus.
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (mods != Qt::NoModifier)
                return false;
            // A focused push button wins over the default one. If the target can't take the focus,
            // nothing is clicked, yet the key is used up.
            HWND target = pmbutton::isPushButton(focus) ? focus : pmdialog::defaultButton(dialog);
            if (target && canFocus(target))
                WinSendMsg(target, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
            return true;
        }
        case Qt::Key_Escape:
            // Sent to the dialog itself, without looking for a cancel button, so its procedure
            // decides what follows.
            WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (hasClass(focus, WC_ENTRYFIELD))
                return false;
            [[fallthrough]];
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Lists keep their arrow keys; so do fields the left and right ones.
            if (mods != Qt::NoModifier || hasClass(focus, WC_COMBOBOX) || hasClass(focus, WC_LISTBOX)
                || hasClass(focus, WC_MLE))
                return false;
            bool forward = e->key() == Qt::Key_Down || e->key() == Qt::Key_Right;
            // canFocus, not isTabStop: a group's members are reached without WS_TABSTOP. A group
            // with one usable control steps back to the focus, and the last test then keeps a
            // radio button from being clicked again.
            if (HWND next = step(groupOf(dialog, focus), focus, forward, canFocus); next && next != focus)
                arrowTo(next, forward);
            return true;
        }
        default:
            break;
        }
        QString text = e->text();
        if (text.size() != 1 || !text[0].isLetterOrNumber())
            return false;
        // Alt with the letter anywhere; the letter alone where it types nothing.
        bool typing = hasClass(focus, WC_ENTRYFIELD) || hasClass(focus, WC_MLE) || hasClass(focus, WC_COMBOBOX);
        // On a button, a bare S or Alt+S looks for the mnemonic; in an entry field only Alt+S
        // does, and S is typed. With no match the result is false and the control gets the key.
        if ((mods & Qt::AltModifier) || (!typing && !(mods & Qt::ControlModifier)))
            return pressMnemonic(dialog, text[0]);
        return false;
    }
};

}  // namespace

namespace pmdialog {

void watchKeys(QWidget* widget)
{
    if (!widget)
        return;
    widget->installEventFilter(DialogKeys::instance());
    // Inner widgets, such as the edit line of a combo box, can receive the keys instead of the
    // control. Only children that exist now are reached; later ones need their own call. Qt keeps
    // a filter installed twice on an object as one.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(DialogKeys::instance());
}

HWND firstTabStop(HWND dialog)
{
    for (HWND h : itemsOf(dialog))
        if (isTabStop(h))
            return h;
    return 0;
}

HWND defaultButton(HWND dialog)
{
    // The button may be disabled or hidden; key() checks that before it clicks.
    for (HWND h : itemsOf(dialog))
        if (pmbutton::isDefault(h))
            return h;
    return 0;
}

}  // namespace pmdialog
