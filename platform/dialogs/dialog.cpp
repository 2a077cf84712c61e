// The dialog manager: dialogs built from templates, their message loop,
// dismissal and default processing.
#include "automation/automationstate.h"
#include "dialogs/dialogkeys.h"
#include "dialogs/dialogowner.h"
#include "dialogs/dialogstate.h"
#include "dialogs/dialogunits.h"
#include "kernel/wincore.h"
#include "pmres.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

const DLGTEMPLATEDEF* findTemplate(ULONG id)
{
    // Empty slots in the table are skipped, and the first entry with the id wins.
    for (size_t i = 0; i < g_pmResources.dialogCount; ++i)
        if (g_pmResources.dialogs[i] && g_pmResources.dialogs[i]->id == id)
            return g_pmResources.dialogs[i];
    return nullptr;
}

void applyPresParams(HWND hwnd, const DLGITEMDEF& def)
{
    for (size_t i = 0; i < def.presParamCount; ++i) {
        const DLGPRESPARAM& p = def.presParams[i];
        if (p.text) {
            // The size counts the terminating zero: "abc" is passed as 4 bytes.
            WinSetPresParam(hwnd, p.id, static_cast<ULONG>(std::strlen(p.text) + 1), const_cast<char*>(p.text));
        } else {
            ULONG v = p.value;
            WinSetPresParam(hwnd, p.id, sizeof(v), &v);
        }
    }
}

// The dialog's lower-left corner: relative to its owner's, unless the
// owner is the desktop or the dialog asks for the screen; kept on it.
POINTL placeDialog(HWND owner, const DLGITEMDEF& def, LONG cx, LONG cy)
{
    POINTL origin{0, 0};
    if (!(def.style & FS_SCREENALIGN) && !pmcore::isDesktopLike(owner))
        if (WindowRecord* o = pmcore::find(owner))
            origin = pmcore::pmScreenOrigin(*o);
    const WindowRecord& d = pmcore::desktop();
    LONG x = origin.x + pmdialog::pixelsX(def.x);
    LONG y = origin.y + pmdialog::pixelsY(def.y);
    // The inner min keeps the far edge on the desktop, the outer max then puts the lower-left
    // corner first: on a desktop 1000 wide, a dialog 300 wide asked for at 900 goes to 700, and
    // one 1200 wide goes to 0, not -200.
    x = std::max<LONG>(0, std::min<LONG>(x, d.cx - cx));
    y = std::max<LONG>(0, std::min<LONG>(y, d.cy - cy));
    return {x, y};
}

HWND createControl(HWND dialog, LONG border, const DLGITEMDEF& def)
{
    // Template positions count from the inside of the dialog, window positions from its outer
    // corner, hence the added border. HWND_BOTTOM puts each item below the earlier ones, so the
    // stacking order follows the template.
    HWND hwnd = WinCreateWindow(dialog, def.className, def.text, def.style, border + pmdialog::pixelsX(def.x),
                                border + pmdialog::pixelsY(def.y), pmdialog::pixelsX(def.cx),
                                pmdialog::pixelsY(def.cy), dialog, HWND_BOTTOM, def.id, nullptr, nullptr);
    if (hwnd)
        applyPresParams(hwnd, def);
    return hwnd;
}

void announce(HWND dialog)
{
    WindowRecord* rec = pmcore::find(dialog);
    if (!rec)
        return;
    pmauto::DialogSeen seen{dialog, rec->owner, rec->id, rec->text};
    pmauto::state().dialogs.push_back(seen);
    auto started = pmauto::state().dialogStarted;
    if (!started || !rec->widget)
        return;
    // The callback runs from the event loop, not inside this call. It holds copies, because the
    // dialog may be gone by then; Qt drops the timer if the widget dies, and the handle is looked
    // up once more.
    QTimer::singleShot(0, rec->widget.data(), [started, seen] {
        if (pmcore::find(seen.hwnd))
            started(seen);
    });
}

}  // namespace

namespace pmdialog {

DialogState* state(HWND dialog)
{
    // Null both for a window that is no dialog and for one already destroyed, so callers also use
    // this to test whether the dialog survived a call that ran other code.
    WindowRecord* rec = pmcore::find(dialog);
    return rec ? static_cast<DialogState*>(rec->dialog.get()) : nullptr;
}

HWND dialogOf(HWND hwnd)
{
    if (!hwnd)
        return 0;
    if (state(hwnd))
        return hwnd;
    // Looks one level up only: a child of a control in the dialog gives 0.
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    return state(parent) ? parent : 0;
}

}  // namespace pmdialog

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP proc, HMODULE, ULONG id, PVOID createParams)
{
    const DLGTEMPLATEDEF* tpl = findTemplate(id);
    if (!tpl || !proc)
        return NULLHANDLE;
    const DLGITEMDEF& def = tpl->dialog;
    ULONG flags = def.flCreate;
    if (def.style & FS_DLGBORDER)
        flags |= FCF_DLGBORDER;
    // Created hidden whatever the template says, so that sizing, filling and WM_INITDLG happen
    // unseen; WS_VISIBLE is honoured at the end.
    HWND dialog = WinCreateStdWindow(parent, def.style & ~WS_VISIBLE, &flags, nullptr, def.text, 0, NULLHANDLE,
                                     def.id ? def.id : id, nullptr);
    if (!dialog)
        return NULLHANDLE;
    WinSetOwner(dialog, owner);
    pmdialog::makeTransient(pmcore::widgetOf(dialog), owner);
    applyPresParams(dialog, def);

    // The template's size is the inside of the dialog; the frame adds its
    // border and title bar around it.
    RECTL r{0, 0, pmdialog::pixelsX(def.cx), pmdialog::pixelsY(def.cy)};
    // FALSE turns an inside rectangle into the frame's. With a border of 4 and a title bar of 20,
    // an inside of 200 by 100 becomes -4, -4, 204, 124: cx is 208, cy is 128 and border is 4.
    WinCalcFrameRect(dialog, &r, FALSE);
    LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    LONG border = -r.xLeft;
    POINTL at = placeDialog(owner, def, cx, cy);
    WinSetWindowPos(dialog, NULLHANDLE, at.x, at.y, cx, cy, SWP_MOVE | SWP_SIZE);

    WindowRecord* rec = pmcore::find(dialog);
    if (!rec->dialog)
        rec->dialog = std::make_unique<DialogState>();
    DialogState& st = *static_cast<DialogState*>(rec->dialog.get());
    // The state must exist by now: the previous procedure is kept in it, and WinDefDlgProc passes
    // on to that procedure what it does not handle itself.
    st.frameProc = WinSubclassWindow(dialog, proc);
    pmdialog::watchKeys(pmcore::widgetOf(dialog));
    for (size_t i = 0; i < tpl->count; ++i) {
        HWND control = createControl(dialog, border, tpl->items[i]);
        // An item that cannot be created is left out; the dialog still loads with the others.
        if (!control)
            continue;
        st.items.push_back(control);
        pmdialog::watchKeys(pmcore::widgetOf(control));
    }

    // FALSE: the procedure left the focus to the dialog manager.
    BOOL focusSet = LONGFROMMR(WinSendMsg(dialog, WM_INITDLG, MPFROMHWND(NULLHANDLE), createParams)) != 0;
    // The procedure may have destroyed the dialog during WM_INITDLG, which frees the state, so st
    // must not be used from here on.
    DialogState* s = pmdialog::state(dialog);
    if (!s)
        return NULLHANDLE;
    if (!focusSet) {
        s->focus = pmdialog::firstTabStop(dialog);
        if (s->focus)
            WinSetFocus(HWND_DESKTOP, s->focus);
    } else if (HWND f = WinQueryFocus(HWND_DESKTOP); pmdialog::dialogOf(f) == dialog && f != dialog) {
        // The procedure chose a control itself; it is remembered so that WinProcessDlg can give it
        // the focus again after activating the dialog.
        s->focus = f;
    }
    if ((def.style & WS_VISIBLE) && !s->dismissed)
        WinShowWindow(dialog, TRUE);
    return dialog;
}

// Runs a nested message loop until the dialog is dismissed or destroyed, and returns the result.
// It does not destroy the window; that is left to the caller.
ULONG WinProcessDlg(HWND dialog)
{
    DialogState* st = pmdialog::state(dialog);
    if (!st)
        return DID_ERROR;
    HWND owner = WinQueryWindow(dialog, QW_OWNER);
    bool disabledOwner = false;
    // The window that gets the activation back when the dialog ends.
    const HWND before = pmcore::activeFrame();
    // A dialog dismissed during WM_INITDLG is never shown: the owner stays enabled, the loop ends
    // at once and the stored result is returned.
    const bool shown = !st->dismissed;
    if (shown) {
        // Modal to its owner: the owner takes no input until the dialog ends.
        if (owner && !pmcore::isDesktopLike(owner) && WinIsWindowEnabled(owner)) {
            // Done only for an owner that was enabled, so that ending this dialog does not enable
            // a window that something else had disabled.
            WinEnableWindow(owner, FALSE);
            disabledOwner = true;
        }
        WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        if ((st = pmdialog::state(dialog)) && st->focus)
            WinSetFocus(HWND_DESKTOP, st->focus);
        announce(dialog);
    }
    ULONG result = DID_ERROR;
    // The state is looked up again on each turn, because a dispatched message may destroy the
    // dialog and free it.
    while ((st = pmdialog::state(dialog)) && !st->dismissed) {
        QMSG msg;
        if (!WinGetMsg(0, &msg, 0, 0, 0)) {
            // The program is ending: the dialog ends too, and the outer loop
            // still sees WM_QUIT.
            WinPostMsg(0, WM_QUIT, msg.mp1, msg.mp2);
            WinDismissDlg(dialog, DID_CANCEL);
            break;
        }
        WinDispatchMsg(0, &msg);
    }
    HWND atEnd = pmcore::activeFrame();
    // If the dialog was destroyed without this state surviving, the result stays DID_ERROR and the
    // frame active now is used instead.
    if ((st = pmdialog::state(dialog))) {
        result = st->result;
        atEnd = st->activeAtDismiss;
    }
    if (disabledOwner)
        WinEnableWindow(owner, TRUE);
    if (shown)
        pmdialog::giveActivationBack(before, atEnd, owner, dialog);
    return result;
}

BOOL WinDismissDlg(HWND dialog, ULONG result)
{
    DialogState* st = pmdialog::state(dialog);
    if (!st)
        return FALSE;
    // The first dismissal fixes the result; a second call only hides the window and wakes the loop
    // again.
    if (!st->dismissed) {
        st->dismissed = true;
        st->result = result;
        // Taken before the window is hidden, since hiding it can change which frame is active.
        st->activeAtDismiss = pmcore::activeFrame();
    }
    WinShowWindow(dialog, FALSE);
    // Wakes the dialog's loop, which may be waiting for input.
    WinPostMsg(dialog, WM_NULL, nullptr, nullptr);
    return TRUE;
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP proc, HMODULE module, ULONG id, PVOID createParams)
{
    HWND dialog = WinLoadDlg(parent, owner, proc, module, id, createParams);
    if (!dialog)
        return DID_ERROR;
    ULONG result = WinProcessDlg(dialog);
    // Must follow WinProcessDlg, which reads the result from state that goes away with the window.
    WinDestroyWindow(dialog);
    return result;
}

MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    DialogState* st = pmdialog::state(dialog);
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // A command nobody took ends the dialog with its id.
        if (st && !st->dismissed)
            WinDismissDlg(dialog, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        // Sent as a command instead of dismissing here, so that the dialog's own procedure can act
        // on DID_CANCEL first; if it passes the command on, the case above ends the dialog.
        WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_DESTROY: {
        // Copied out first, because the reset below frees the state that st points to.
        PFNWP frameProc = st ? st->frameProc : nullptr;
        if (WindowRecord* rec = pmcore::find(dialog))
            rec->dialog.reset();
        return frameProc ? frameProc(dialog, msg, mp1, mp2) : WinDefWindowProc(dialog, msg, mp1, mp2);
    }
    default:
        // Without dialog state there is no saved frame procedure, so the message gets the plain
        // window default.
        return st && st->frameProc ? st->frameProc(dialog, msg, mp1, mp2) : WinDefWindowProc(dialog, msg, mp1, mp2);
    }
}

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinSendMsg(WinWindowFromID(dialog, id), msg, mp1, mp2);
}
