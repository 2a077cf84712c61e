// Frame windows: WC_FRAME, its controls and layout, WinCreateStdWindow, and
// minimizing, maximizing and restoring on behalf of the window core.
#include "frame/acceltable.h"
#include "frame/frame.h"
#include "frame/frameaccessibility.h"
#include "frame/framefocus.h"
#include "frame/framewidget.h"
#include "frame/icon.h"
#include "frame/iconslots.h"
#include "frame/minimizedicon.h"
#include "frame/minmaxbuttons.h"
#include "frame/sysmenubutton.h"
#include "frame/frameclass.h"
#include "shell/tasklist.h"
#include "frame/titlebar.h"
#include "x11/x11window.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace {

// What WinCreateStdWindow hands to the frame's WM_CREATE; cb tells it from
// other creation data.
struct FrameCreateData {
    ULONG cb;
    ULONG flags;
    ULONG iconId;
};

constexpr ULONG frameWindowData = 8;
constexpr LONG dialogBorder = 3;

LONG titleRowHeight() { return WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR); }

FrameState* stateOf(WindowRecord& rec) { return dynamic_cast<FrameState*>(rec.control.get()); }

LONG borderOf(HWND frame)
{
    FrameState* st = pmframe::state(frame);
    return st ? st->border : 0;
}

LONG borderFor(ULONG flags, ULONG style)
{
    if (flags & FCF_SIZEBORDER)
        return WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    if ((flags & FCF_DLGBORDER) || (style & FS_DLGBORDER))
        return dialogBorder;
    if (flags & FCF_BORDER)
        return 1;
    return 0;
}

// Only the controls that are children of the frame count: one moved to the
// object window is not laid out and takes no room.
bool hasTitleRow(HWND frame)
{
    return WinWindowFromID(frame, FID_SYSMENU) || WinWindowFromID(frame, FID_TITLEBAR)
        || WinWindowFromID(frame, FID_MINMAX);
}

void place(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy)
{
    WinSetWindowPos(hwnd, NULLHANDLE, x, y, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0), SWP_SIZE | SWP_MOVE);
}

// Border on every side; the title row along the top, system menu at its
// left, min/max at its right, title bar between; the client takes the rest.
void layoutFrame(HWND frame)
{
    WindowRecord* rec = pmcore::find(frame);
    if (!rec || rec->minimized)
        return;
    LONG b = borderOf(frame);
    LONG t = titleRowHeight();
    LONG cx = rec->cx, cy = rec->cy;
    HWND sysMenu = WinWindowFromID(frame, FID_SYSMENU);
    HWND titleBar = WinWindowFromID(frame, FID_TITLEBAR);
    HWND minMax = WinWindowFromID(frame, FID_MINMAX);
    bool row = sysMenu || titleBar || minMax;
    LONG rowY = cy - b - t;
    LONG left = b, right = cx - b;
    if (sysMenu) {
        place(sysMenu, left, rowY, t, t);
        left += t;
    }
    if (minMax) {
        LONG w = t * MinMaxButtons::buttonCount(minMax);
        place(minMax, right - w, rowY, w, t);
        right -= w;
    }
    if (titleBar)
        place(titleBar, left, rowY, right - left, t);
    if (HWND client = WinWindowFromID(frame, FID_CLIENT))
        place(client, b, b, cx - 2 * b, cy - 2 * b - (row ? t : 0));
}

void repaintDecorations(WindowRecord& rec)
{
    if (QWidget* w = rec.widget.data())
        w->update();
    if (FrameState* st = stateOf(rec)) {
        if (QWidget* mm = pmcore::widgetOf(st->minMax))
            mm->update();
        if (st->icon)
            st->icon->refresh();
    }
}

// ---- window titles and the task bar ------------------------------------------

bool skipsTaskbar(HWND frame) { return !pmtasklist::titleOf(frame).has_value(); }

// Keeps the task-bar hint asked for in the window's typed state: the
// frame's record, or its icon's own state.
void noteSkip(QWidget* w, bool skip)
{
    if (auto* own = dynamic_cast<OwnWindow*>(w))
        own->skipsTaskbar = skip;
    else if (WindowRecord* rec = pmcore::find(pmcore::hwndOfWidget(w)))
        rec->skipsTaskbar = skip;
}

void applySkip(QWidget* w, bool skip)
{
    noteSkip(w, skip);
    pmx11::applySkipTaskbar(w, skip);
}

void prepareSkip(QWidget* w, bool skip, bool neverWritten)
{
    noteSkip(w, skip);
    pmx11::prepareSkipTaskbar(w, skip, neverWritten);
}

void applyWindowTitles(WindowRecord& rec)
{
    QString title = QString::fromUtf8(pmframe::taskBarTitle(rec.hwnd).c_str());
    if (QWidget* w = rec.widget.data(); w && w->windowTitle() != title)
        w->setWindowTitle(title);
    if (FrameState* st = stateOf(rec); st && st->icon)
        st->icon->refresh();
}

// Shows a top-level window with the task-bar hint the frame needs. A window
// mapped for the first time keeps the hint it was given unmapped (Qt merges
// the states it finds). One that was hidden before may lose it to the window
// manager, which clears the states of a withdrawn window in its own time, so
// it also asks the window manager once mapped.
void showTopLevel(QWidget* w, bool skip, bool& shownBefore, bool& hintWritten)
{
    // Every show writes the hint, so a window shown before has it written.
    const bool neverWritten = !hintWritten;
    hintWritten = true;
    if (w->isVisible()) {
        applySkip(w, skip);
        return;
    }
    prepareSkip(w, skip, neverWritten);
    // A window the window manager iconified shows as the platform's icon;
    // showing the window again must not map it iconic.
    if (w->windowState() & Qt::WindowMinimized)
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    if (shownBefore)
        applySkip(w, skip);
    shownBefore = true;
}

MinimizedIcon* iconWindow(WindowRecord& rec)
{
    FrameState* st = stateOf(rec);
    if (!st)
        return nullptr;
    if (!st->icon)
        st->icon = new MinimizedIcon(rec.hwnd);
    return st->icon;
}

bool syncFrameVisibility(WindowRecord& rec)
{
    if (!pmcore::isFrame(rec))
        return false;
    bool visible = (rec.style & WS_VISIBLE) && rec.parent != HWND_OBJECT;
    bool skip = skipsTaskbar(rec.hwnd);
    FrameState* st = stateOf(rec);
    if (QWidget* w = rec.widget.data()) {
        bool showFrame = visible && !rec.minimized;
        // The controls' widgets are made as the frame first shows with them,
        // before it maps, so they map with it.
        if (showFrame)
            pmcore::ensureChildWidgets(rec);
        if (!w->isWindow()) {
            w->setVisible(showFrame);
        } else if (showFrame && !w->isVisible()) {
            applyWindowTitles(rec);
            // Without its state a frame is treated as shown before.
            bool assumeShown = true, assumeWritten = true;
            showTopLevel(w, skip, st ? st->shownBefore : assumeShown, st ? st->hintWritten : assumeWritten);
            if (pmcore::activeFrame() == rec.hwnd) {
                w->raise();
                pmcore::activateWidget(w);
            }
        } else if (showFrame && (w->windowState() & Qt::WindowMinimized)) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);   // every restore undoes an iconic state
        } else if (!showFrame && w->isVisible()) {
            w->hide();
        }
    }
    bool showIcon = visible && rec.minimized && rec.parent == HWND_DESKTOP;
    if (showIcon) {
        MinimizedIcon* icon = iconWindow(rec);
        icon->setGeometry(pmcore::qtRectOf(rec));
        if (!icon->isVisible()) {
            icon->refresh();
            showTopLevel(icon, skip, st->iconShownBefore, st->iconHintWritten);
        }
    } else if (st && st->icon && st->icon->isVisible()) {
        st->icon->hide();
    }
    return true;
}

// ---- minimize, maximize, restore ------------------------------------------------

void saveRestoreRect(const WindowRecord& rec)
{
    PmRect c = pmcore::chosenRect(rec);
    WinSetWindowUShort(rec.hwnd, QWS_XRESTORE, static_cast<USHORT>(c.x));
    WinSetWindowUShort(rec.hwnd, QWS_YRESTORE, static_cast<USHORT>(c.y));
    WinSetWindowUShort(rec.hwnd, QWS_CXRESTORE, static_cast<USHORT>(c.cx));
    WinSetWindowUShort(rec.hwnd, QWS_CYRESTORE, static_cast<USHORT>(c.cy));
}

LONG signedWord(HWND hwnd, LONG index) { return static_cast<SHORT>(WinQueryWindowUShort(hwnd, index)); }

void minimize(WindowRecord& rec)
{
    if (rec.minimized)
        return;
    // A maximized frame's rectangle is the desktop's: the normal one it
    // restores to stays as it was.
    if (!rec.maximized)
        saveRestoreRect(rec);
    if (FrameState* st = stateOf(rec))
        st->wasMaximized = rec.maximized;
    rec.maximized = false;
    rec.minimized = true;
    HWND hwnd = rec.hwnd;
    POINTL p = pmiconslots::place(rec);
    pmcore::requestRect(rec, p.x, p.y, MinimizedIcon::windowCx, MinimizedIcon::windowCy, SWP_MOVE | SWP_SIZE);
    if (WindowRecord* r = pmcore::find(hwnd))
        pmcore::syncVisibility(*r);
}

// Puts a frame that leaves the minimized state (or changes its normal
// rectangle) at its rectangle, lays it out and shows it as it should be.
void placeNormal(WindowRecord& rec, LONG x, LONG y, LONG cx, LONG cy)
{
    HWND hwnd = rec.hwnd;
    pmcore::requestRect(rec, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
    WindowRecord* r = pmcore::find(hwnd);
    if (!r)
        return;
    pmcore::syncGeometry(*r);
    layoutFrame(hwnd);
    if ((r = pmcore::find(hwnd)))
        pmcore::syncVisibility(*r);
}

void maximize(WindowRecord& rec)
{
    if (!rec.maximized) {
        if (!rec.minimized)
            saveRestoreRect(rec);
        rec.minimized = false;
        rec.maximized = true;
    }
    const WindowRecord& d = pmcore::desktop();
    placeNormal(rec, 0, 0, d.cx, d.cy);
}

// A frame minimized from the maximized state comes back maximized, unless
// the restore gives its rectangle; the next restore makes it normal.
void restore(WindowRecord& rec, bool rectGiven)
{
    if (!rec.minimized && !rec.maximized)
        return;
    FrameState* st = stateOf(rec);
    bool wasMaximized = st && st->wasMaximized;
    if (st)
        st->wasMaximized = false;
    if (rec.minimized && wasMaximized && !rectGiven) {
        maximize(rec);
        return;
    }
    rec.minimized = false;
    rec.maximized = false;
    HWND h = rec.hwnd;
    placeNormal(rec, signedWord(h, QWS_XRESTORE), signedWord(h, QWS_YRESTORE), signedWord(h, QWS_CXRESTORE),
                signedWord(h, QWS_CYRESTORE));
}

void setFrameState(WindowRecord& rec, ULONG fl, LONG, LONG, LONG, LONG)
{
    HWND hwnd = rec.hwnd;
    if (fl & SWP_MINIMIZE)
        minimize(rec);
    else if (fl & SWP_MAXIMIZE)
        maximize(rec);
    else if (fl & SWP_RESTORE)
        restore(rec, (fl & (SWP_MOVE | SWP_SIZE)) != 0);
    if (WindowRecord* r = pmcore::find(hwnd))
        repaintDecorations(*r);
    pmframe::controlNamesChanged(hwnd);
}

// ---- the other hooks ------------------------------------------------------------

void frameTextChanged(WindowRecord& rec)
{
    if (pmcore::isFrame(rec)) {
        // The title bar shows the frame's text, also while it is detached.
        if (FrameState* st = stateOf(rec); st && pmcore::find(st->titleBar))
            WinSetWindowText(st->titleBar, rec.text.c_str());
        applyWindowTitles(rec);
        pmframe::controlNamesChanged(rec.hwnd);
        return;
    }
    if (rec.cls && rec.cls->name == WC_TITLEBAR)
        if (QWidget* w = rec.widget.data())
            w->update();
}

void frameDestroyed(WindowRecord& rec)
{
    pmtasklist::removeEntriesOf(rec.hwnd);
    if (!pmcore::isFrame(rec))
        return;
    if (FrameState* st = stateOf(rec); st && st->icon) {
        st->icon->hide();
        st->icon->deleteLater();
        st->icon = nullptr;
    }
}

// ---- the frame procedure --------------------------------------------------------

HWND createControl(HWND frame, PCSZ cls, PCSZ text, USHORT id, PVOID data)
{
    // Created without a size: a frame that has not been sized yet has no
    // laid-out controls. The frame owns them, so that they go with it even
    // while they are detached.
    return WinCreateWindow(frame, cls, text, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, id, data, nullptr);
}

MRESULT onCreate(HWND hwnd, const FrameCreateData* data)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return MRFROMLONG(TRUE);
    auto owned = std::make_unique<FrameState>();
    FrameState* st = owned.get();
    if (data && data->cb == sizeof(FrameCreateData)) {
        st->flags = data->flags;
        st->iconId = data->iconId;
    }
    st->border = borderFor(st->flags, rec->style);
    rec->control = std::move(owned);
    if (st->iconId)
        if (QWidget* w = rec->widget.data())
            w->setWindowIcon(pmicon::icon(st->iconId));

    std::string title = rec->text;
    ULONG flags = st->flags;
    if (flags & FCF_SYSMENU)
        st->sysMenu = createControl(hwnd, SysMenuButton::className(), nullptr, FID_SYSMENU, nullptr);
    if (flags & FCF_TITLEBAR)
        st->titleBar = createControl(hwnd, WC_TITLEBAR, title.c_str(), FID_TITLEBAR, nullptr);
    if (flags & (FCF_MINBUTTON | FCF_MAXBUTTON))
        st->minMax = createControl(hwnd, MinMaxButtons::className(), nullptr, FID_MINMAX, &flags);
    return nullptr;
}

void onSysCommand(HWND hwnd, USHORT command)
{
    auto* fw = qobject_cast<FrameWidget*>(pmcore::widgetOf(hwnd));
    switch (command) {
    case SC_CLOSE:
        // Posted, as PM does, so that the client gets WM_CLOSE from the queue.
        WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
        break;
    case SC_MINIMIZE:
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ACTIVATE);
        break;
    case SC_RESTORE:
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE);
        break;
    case SC_MOVE:
        if (fw)
            fw->trackMove();
        break;
    case SC_SIZE:
        if (fw)
            fw->trackSize();
        break;
    default:
        break;
    }
}

void onActivate(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    bool active = SHORT1FROMMP(mp1) != 0;
    HWND titleBar = 0;
    if (WindowRecord* rec = pmcore::find(hwnd)) {
        if (FrameState* st = stateOf(*rec)) {
            st->hilite = active;
            titleBar = st->titleBar;
        }
        repaintDecorations(*rec);
    }
    // Also a detached title bar follows, so that it is right when it comes back.
    if (pmcore::find(titleBar))
        WinSendMsg(titleBar, TBM_SETHILITE, MPFROMSHORT(active ? TRUE : FALSE), nullptr);
    if (active)
        pmframe::restoreFocus(hwnd);
    if (HWND client = WinWindowFromID(hwnd, FID_CLIENT))
        WinSendMsg(client, WM_ACTIVATE, mp1, mp2);
}

MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        return onCreate(hwnd, static_cast<const FrameCreateData*>(mp1));
    case WM_SIZE:
    case WM_UPDATEFRAME:
        layoutFrame(hwnd);
        return nullptr;
    case WM_CLOSE:
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return WinSendMsg(client, WM_CLOSE, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND:
        onSysCommand(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_ACTIVATE:
        onActivate(hwnd, mp1, mp2);
        return nullptr;
    case WM_SAVEAPPLICATION:
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return WinSendMsg(client, msg, mp1, mp2);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// ---- creation ---------------------------------------------------------------------

// Frames that ask the shell for a place cascade from the top left.
void shellPosition(HWND frame)
{
    static int cascade = 0;
    const WindowRecord& d = pmcore::desktop();
    LONG step = titleRowHeight() + borderOf(frame);
    LONG offset = 32 + step * (cascade++ % 8);
    LONG cx = std::max<LONG>(std::min<LONG>(d.cx * 3 / 5, 640), 200);
    LONG cy = std::max<LONG>(std::min<LONG>(d.cy * 3 / 5, 480), 150);
    WinSetWindowPos(frame, NULLHANDLE, offset, d.cy - offset - cy, cx, cy, SWP_SIZE | SWP_MOVE);
}

void addTaskListEntry(HWND frame, PCSZ title)
{
    SWCNTRL entry;
    std::memset(&entry, 0, sizeof(entry));
    entry.hwnd = frame;
    WinQueryWindowProcess(frame, &entry.idProcess, nullptr);
    entry.uchVisibility = SWL_VISIBLE;
    entry.fbJump = SWL_JUMPABLE;
    if (title)
        std::strncpy(entry.szSwtitle, title, sizeof(entry.szSwtitle) - 1);
    WinAddSwitchEntry(&entry);
}

}  // namespace

namespace pmframe {

FrameState* state(HWND frame)
{
    WindowRecord* rec = pmcore::find(frame);
    return rec && pmcore::isFrame(*rec) ? stateOf(*rec) : nullptr;
}

void sysCommand(HWND frame, USHORT command)
{
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(command), nullptr);
}

void switchEntryChanged(HWND frame)
{
    WindowRecord* rec = pmcore::find(frame);
    if (!rec || !pmcore::isFrame(*rec))
        return;
    applyWindowTitles(*rec);
    bool skip = skipsTaskbar(frame);
    FrameState* st = stateOf(*rec);
    if (QWidget* w = rec->widget.data(); w && w->isWindow()) {
        applySkip(w, skip);
        if (st)
            st->hintWritten = true;
    }
    if (st && st->icon) {
        applySkip(st->icon, skip);
        st->iconHintWritten = true;
    }
}

QWidget* minimizedIcon(HWND frame)
{
    FrameState* st = state(frame);
    return st ? st->icon.data() : nullptr;
}

std::string taskBarTitle(HWND frame)
{
    if (auto title = pmtasklist::titleOf(frame))
        return *title;
    WindowRecord* rec = pmcore::find(frame);
    return rec ? rec->text : std::string();
}

std::string iconLabel(HWND frame)
{
    WindowRecord* rec = pmcore::find(frame);
    if (rec && !rec->text.empty())
        return rec->text;
    return pmtasklist::titleOf(frame).value_or(std::string());
}

}  // namespace pmframe

namespace pmclasses {

void registerFrame()
{
    pmcore::registerSystemClass(WC_FRAME, frameProc, frameWindowData,
                                [](WindowRecord& rec, QWidget* parent) -> QWidget* {
                                    if (parent)
                                        return new PmWidget(parent);
                                    return new FrameWidget(rec.hwnd);
                                });
    TitleBar::registerClass();
    SysMenuButton::registerClass();
    pmframe::watchFocus();
    MinMaxButtons::registerClass();
    pmframe::installAccessibility();

    pmcore::FrameHooks& hooks = pmcore::frameHooks();
    hooks.setState = setFrameState;
    hooks.syncVisibility = syncFrameVisibility;
    hooks.textChanged = frameTextChanged;
    hooks.destroyed = frameDestroyed;
    hooks.switchEntryChanged = pmframe::switchEntryChanged;
}

}  // namespace pmclasses

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, PULONG createFlags, PCSZ clientClass, PCSZ title,
                        ULONG clientStyle, HMODULE, ULONG id, HWND* client)
{
    if (client)
        *client = NULLHANDLE;
    ULONG flags = createFlags ? *createFlags : 0;
    FrameCreateData data{sizeof(FrameCreateData), flags, (flags & (FCF_ICON | FCF_AUTOICON)) ? id : 0};
    HWND frame = WinCreateWindow(parent, WC_FRAME, title, frameStyle & ~WS_VISIBLE, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                                 id, &data, nullptr);
    if (!frame)
        return NULLHANDLE;

    // The client fills the frame and is shown with it.
    HWND c = NULLHANDLE;
    if (clientClass)
        c = WinCreateWindow(frame, clientClass, nullptr, clientStyle | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_BOTTOM,
                            FID_CLIENT, nullptr, nullptr);
    if (FrameState* st = pmframe::state(frame))
        st->client = c;
    if (client)
        *client = c;

    if (flags & FCF_SHELLPOSITION)
        shellPosition(frame);
    if (flags & FCF_TASKLIST)
        addTaskListEntry(frame, title);
    if (flags & FCF_ACCELTABLE)
        pmaccel::attachFromResource(frame, id);
    if (frameStyle & WS_VISIBLE)
        WinShowWindow(frame, TRUE);
    return pmcore::find(frame) ? frame : NULLHANDLE;
}

BOOL WinCalcFrameRect(HWND frame, RECTL* rect, BOOL client)
{
    WindowRecord* rec = pmcore::find(frame);
    if (!rec || !rect || !pmcore::isFrame(*rec))
        return FALSE;
    LONG b = borderOf(frame);
    LONG t = hasTitleRow(frame) ? titleRowHeight() : 0;
    LONG sign = client ? 1 : -1;
    rect->xLeft += sign * b;
    rect->xRight -= sign * b;
    rect->yBottom += sign * b;
    rect->yTop -= sign * (b + t);
    return TRUE;
}
