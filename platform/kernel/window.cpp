// Window records, classes, creation and destruction, words and relations.
#include "kernel/wincore.h"
#include "kernel/presparamdrop.h"
#include "kernel/pmwidget.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// The only owner of window records. The table holds them by pointer, so a reference to a record
// survives growth of the table and ends when WinDestroyWindow erases its entry; byHandle() and
// mirrors() only refer to what is here.
std::unordered_map<HWND, std::unique_ptr<WindowRecord>>& records()
{
    static std::unordered_map<HWND, std::unique_ptr<WindowRecord>> table;
    return table;
}

// The handle minus this is the slot in byHandle(): handle 0x102 sits in slot 2.
constexpr HWND kFirstHandle = 0x100;

// The records of created windows by handle, which counts up from
// kFirstHandle: a look-up is one index, not a search of the table above
// (a save asks for each of hundreds of windows many times).
std::vector<WindowRecord*>& byHandle()
{
    static std::vector<WindowRecord*> index;
    return index;
}

// Which record each Qt mirror belongs to: an index of WindowRecord::widget,
// checked against the record on every look-up, holding no state of its own.
std::unordered_map<const QWidget*, HWND>& mirrors()
{
    static std::unordered_map<const QWidget*, HWND> index;
    return index;
}

std::map<std::string, std::unique_ptr<WindowClass>>& classes()
{
    static std::map<std::string, std::unique_ptr<WindowClass>> table;
    return table;
}

// Only counted up: the handle of a destroyed window is not given to the next one, so a stale
// handle finds nothing rather than a stranger.
HWND nextHandle = kFirstHandle;

// Makes the record of the desktop or the object window when first asked for. It has no class and
// no widget, but it can hold children, so top-level and detached windows are linked like all
// others.
WindowRecord& pseudoWindow(HWND hwnd)
{
    auto& slot = records()[hwnd];
    if (!slot) {
        slot = std::make_unique<WindowRecord>();
        slot->hwnd = hwnd;
        slot->style = hwnd == HWND_DESKTOP ? WS_VISIBLE : 0;
    }
    return *slot;
}

// Leaves rec.parent as it was; the caller then links the record elsewhere or destroys it.
void unlinkFromParent(WindowRecord& rec)
{
    if (WindowRecord* p = pmcore::find(rec.parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), rec.hwnd), c.end());
    }
}

// Children are kept top first, so "behind" a sibling means right after it: with children A, B, a
// window inserted behind A gives A, new, B. A sibling that is not in the list counts as HWND_TOP.
void linkToParent(WindowRecord& rec, HWND parent, HWND insertBehind)
{
    rec.parent = parent;
    WindowRecord* p = pmcore::find(parent);
    if (!p)
        return;
    auto& c = p->children;
    if (insertBehind == HWND_BOTTOM) {
        c.push_back(rec.hwnd);
        return;
    }
    auto at = std::find(c.begin(), c.end(), insertBehind);
    if (insertBehind != HWND_TOP && at != c.end())
        c.insert(at + 1, rec.hwnd);
    else
        c.insert(c.begin(), rec.hwnd);
}

// Null has two meanings: the window is top-level, or its parent has no mirror yet. ensureWidget
// makes nothing in either case.
QWidget* parentWidgetFor(HWND parent)
{
    if (pmcore::isDesktopLike(parent))
        return nullptr;
    return pmcore::widgetOf(parent);
}

}  // namespace

namespace pmcore {

// A record marked destroyed counts as absent, so callers need only test for null. The pointer
// lasts until the window is destroyed; after sending a message, look the handle up again.
WindowRecord* find(HWND hwnd)
{
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return &pseudoWindow(hwnd);
    // The lower bound is tested first, as the subtraction would otherwise go below zero.
    if (hwnd >= kFirstHandle && hwnd - kFirstHandle < byHandle().size()) {
        WindowRecord* rec = byHandle()[hwnd - kFirstHandle];
        return rec && !rec->destroyed ? rec : nullptr;
    }
    auto it = records().find(hwnd);
    return it == records().end() || it->second->destroyed ? nullptr : it->second.get();
}

// Takes the size from the primary screen at each call; with no screen the last size stays. A plain
// find(HWND_DESKTOP) does not refresh it.
WindowRecord& desktop()
{
    WindowRecord& d = pseudoWindow(HWND_DESKTOP);
    if (QGuiApplication::primaryScreen()) {
        QRect g = QGuiApplication::primaryScreen()->geometry();
        d.cx = g.width();
        d.cy = g.height();
    }
    return d;
}

bool isDesktopLike(HWND hwnd) { return hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT; }

// Runs the registrars still waiting before it searches, so a system class is found even by the
// first window created.
const WindowClass* findClass(const std::string& name)
{
    ensureSystemClasses();
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : it->second.get();
}

void registerSystemClass(PCSZ name, PFNWP proc, ULONG cbWindowData, WidgetFactory factory, bool lazyWidget)
{
    auto cls = std::make_unique<WindowClass>();
    cls->name = name;
    cls->proc = proc;
    cls->cbWindowData = cbWindowData;
    cls->makeWidget = std::move(factory);
    cls->lazyWidget = lazyWidget;
    classes()[name] = std::move(cls);
}

QWidget* widgetOf(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec ? rec->widget.data() : nullptr;
}

// An index entry counts only if its record still points back at this widget. A new widget may get
// the address of a deleted one; the record's QPointer is null by then, so the old entry is passed
// over and the search goes on to the parent.
HWND hwndOfWidget(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        auto it = mirrors().find(w);
        if (it == mirrors().end())
            continue;
        if (WindowRecord* rec = find(it->second); rec && rec->widget == w)
            return it->second;
    }
    return 0;
}

// A null widget is allowed: a lazy child is attached to nothing until ensureWidget makes its
// mirror. The entry of a widget being replaced goes first, so that the index does not keep it.
void attachWidget(WindowRecord& rec, QWidget* w)
{
    if (rec.widget && rec.widget != w)
        mirrors().erase(rec.widget.data());
    rec.widget = w;
    if (w) {
        mirrors()[w] = rec.hwnd;
        pmdrop::acceptDrops(w);   // palette colours and fonts
    }
}

// Can be called repeatedly: an existing mirror is returned as it is. The calls after attachWidget
// reach the widget through rec.widget, so it has to be attached before them.
QWidget* ensureWidget(WindowRecord& rec)
{
    if (rec.widget || rec.destroyed || !rec.cls || !rec.cls->makeWidget)
        return rec.widget.data();
    QWidget* pw = parentWidgetFor(rec.parent);
    if (!pw)
        return nullptr;
    QWidget* w = rec.cls->makeWidget(rec, pw);
    attachWidget(rec, w);
    if (!w)
        return nullptr;
    // Shown below only as the record says, not with its parent.
    w->hide();
    if (rec.style & WS_DISABLED)
        w->setEnabled(false);
    if (!rec.text.empty())
        w->setWindowTitle(QString::fromUtf8(rec.text.c_str()));
    // The widget is still hidden here, so its font is set now while its colours wait for the Show
    // event.
    applyPresParams(rec);
    // Siblings keep the record's z-order: this one goes under those above it.
    if (WindowRecord* p = find(rec.parent)) {
        auto at = std::find(p->children.begin(), p->children.end(), rec.hwnd);
        for (auto it = p->children.begin(); it != at; ++it)
            if (QWidget* above = widgetOf(*it); above && above->parentWidget() == pw) {
                w->stackUnder(above);
                break;
            }
    }
    // Placed before it is shown, so that it does not appear first at Qt's default place.
    syncGeometry(rec);
    syncVisibility(rec);
    return w;
}

void ensureChildWidgets(WindowRecord& rec)
{
    // Walks a copy and looks each handle up anew, as making a widget runs the class's factory,
    // which could change the list of children.
    for (HWND c : std::vector<HWND>(rec.children))
        if (WindowRecord* child = find(c); child && !child->widget && child->cls && child->cls->lazyWidget
            && (child->style & WS_VISIBLE))
            ensureWidget(*child);
}

}  // namespace pmcore

// makeWidget stays empty and lazyWidget false, so windows of such a class get a plain PmWidget at
// once.
BOOL WinRegisterClass(HAB, PCSZ className, PFNWP proc, ULONG classStyle, ULONG cbWindowData)
{
    if (!className || !proc)
        return FALSE;
    auto cls = std::make_unique<WindowClass>();
    cls->name = className;
    cls->proc = proc;
    cls->style = classStyle;
    cls->cbWindowData = cbWindowData;
    classes()[className] = std::move(cls);
    return TRUE;
}

// The order matters: the record is stored and linked, then gets its mirror, then WM_CREATE is
// sent, and only then is the window placed and shown. The procedure can thus use its own handle,
// parent and widget during WM_CREATE, but finds the window hidden. A non-zero answer to WM_CREATE
// destroys the window and returns NULLHANDLE.
HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                     HWND owner, HWND insertBehind, ULONG id, PVOID ctlData, PVOID presParams)
{
    (void)presParams;
    const WindowClass* cls = className ? pmcore::findClass(className) : nullptr;
    if (!cls || !pmcore::find(parent))
        return NULLHANDLE;

    auto owned = std::make_unique<WindowRecord>();
    WindowRecord& rec = *owned;
    rec.hwnd = nextHandle++;
    rec.cls = cls;
    rec.proc = cls->proc;
    rec.owner = owner;
    // Visibility is held back until WinShowWindow at the end, so that nothing shows a half-built
    // window.
    rec.style = style & ~WS_VISIBLE;
    rec.id = static_cast<USHORT>(id);
    rec.text = text ? text : "";
    rec.words.assign(cls->cbWindowData, 0);
    records()[rec.hwnd] = std::move(owned);
    if (rec.hwnd >= kFirstHandle) {
        std::vector<WindowRecord*>& index = byHandle();
        // Grows to hold the new slot: handle 0x102 needs three entries.
        if (index.size() <= rec.hwnd - kFirstHandle)
            index.resize(rec.hwnd - kFirstHandle + 1, nullptr);
        index[rec.hwnd - kFirstHandle] = &rec;
    }
    linkToParent(rec, parent, insertBehind);

    QWidget* pw = parentWidgetFor(parent);
    // A lazy class's child waits until it shows in a shown parent.
    const bool waits = cls->lazyWidget && pw && !pw->isVisible();
    QWidget* w = waits ? nullptr : cls->makeWidget ? cls->makeWidget(rec, pw) : new PmWidget(pw);
    pmcore::attachWidget(rec, w);
    if (w) {
        // A window under HWND_OBJECT has a top-level widget too; the attribute keeps it off the
        // screen even if Qt is told to show it.
        if (!pw)
            w->setAttribute(Qt::WA_DontShowOnScreen, parent == HWND_OBJECT);
        w->hide();
        if (style & WS_DISABLED)
            w->setEnabled(false);
    }

    // Copied out because the procedure may destroy the window during WM_CREATE, which frees rec;
    // from here on the window is reached by handle only.
    HWND hwnd = rec.hwnd;
    if (LONGFROMMR(WinSendMsg(hwnd, WM_CREATE, ctlData, nullptr)) != 0) {
        WinDestroyWindow(hwnd);
        return NULLHANDLE;
    }
    if (!pmcore::find(hwnd))
        return NULLHANDLE;
    // Four zeros mean no placement was asked for, and no request is made.
    if (cx || cy || x || y)
        pmcore::requestRect(*pmcore::find(hwnd), x, y, cx, cy, SWP_SIZE | SWP_MOVE);
    if (style & WS_VISIBLE)
        WinShowWindow(hwnd, TRUE);
    return hwnd;
}

// Works from the outside in: WM_DESTROY, the children, the owned windows, then the frame hook and
// the active frame, and last the record itself. Up to the destroyed mark the handle still works,
// so procedures and hooks can query the window as it goes.
BOOL WinDestroyWindow(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || pmcore::isDesktopLike(hwnd))
        return FALSE;
    // Children first, as PM sends WM_DESTROY to the parent before its children
    // but destroys the children before the parent's record goes.
    WinSendMsg(hwnd, WM_DESTROY, nullptr, nullptr);
    // A copy, as each child takes itself out of rec->children when it is destroyed.
    std::vector<HWND> kids = rec->children;
    for (HWND c : kids)
        WinDestroyWindow(c);
    // Owned windows go with their owner (the frame controls, dialogs).
    std::vector<HWND> ownedWindows;
    // Only owned windows parented to HWND_OBJECT go here; an owned window on the desktop stays.
    // The handles are collected first because destroying one erases it from the table being
    // walked.
    for (auto& [h, r] : records())
        if (r && !r->destroyed && r->owner == hwnd && r->parent == HWND_OBJECT)
            ownedWindows.push_back(h);
    for (HWND o : ownedWindows)
        WinDestroyWindow(o);

    // The messages above may already have led to this window's destruction, which counts as
    // success.
    rec = pmcore::find(hwnd);
    if (!rec)
        return TRUE;
    if (pmcore::frameHooks().destroyed)
        pmcore::frameHooks().destroyed(*rec);
    if (pmcore::activeFrame() == hwnd)
        pmcore::setActiveFrame(0, false);
    unlinkFromParent(*rec);
    // From here find() returns null for the handle, so whatever runs while the control and widget
    // are taken down cannot reach the half-dismantled record.
    rec->destroyed = true;
    rec->control.reset();
    if (QWidget* w = rec->widget.data()) {
        mirrors().erase(w);
        w->hide();
        // Deleted later, not now: the call may come from one of this widget's own events, which
        // must be able to return. Taken from its parent, it also no longer shows up among the
        // parent's children.
        w->deleteLater();
        w->setParent(nullptr);
    }
    // Cleared before the record is freed, or the slot would be left pointing at freed memory. The
    // slot itself stays, so later handles keep their places.
    if (hwnd >= kFirstHandle && hwnd - kFirstHandle < byHandle().size())
        byHandle()[hwnd - kFirstHandle] = nullptr;
    records().erase(hwnd);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd)
{
    return hwnd && !pmcore::isDesktopLike(hwnd) && pmcore::find(hwnd) ? TRUE : FALSE;
}

// Returns the procedure replaced, so that the new one can pass on messages it does not handle. The
// class keeps its own procedure; only this window changes.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || !proc)
        return nullptr;
    PFNWP old = rec->proc;
    rec->proc = proc;
    return old;
}

namespace {

// True when n bytes from index lie within the window words. With 8 bytes, a 4-byte word fits at
// index 4 (ends at 8) but not at 5 (ends at 9). A null record gives false.
bool wordSpan(WindowRecord* rec, LONG index, size_t n)
{
    return rec && index >= 0 && static_cast<size_t>(index) + n <= rec->words.size();
}

}  // namespace

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!wordSpan(rec, index, 4))
        return FALSE;
    // The index is checked as for a 4-byte word, but the pointer goes to a map of its own:
    // WinQueryWindowULong at the same index does not see it.
    rec->pointerWords[index] = p;
    return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!wordSpan(rec, index, 4))
        return nullptr;
    auto it = rec->pointerWords.find(index);
    return it == rec->pointerWords.end() ? nullptr : it->second;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return FALSE;
    if (index == QWL_STYLE) {
        // The visible bit keeps its present value here, and a change of it goes through
        // WinShowWindow, which has to act on the window as well. The other style bits are simply
        // replaced.
        ULONG visible = rec->style & WS_VISIBLE;
        rec->style = (value & ~WS_VISIBLE) | visible;
        if ((value & WS_VISIBLE) != visible)
            WinShowWindow(hwnd, (value & WS_VISIBLE) != 0);
        return TRUE;
    }
    if (!wordSpan(rec, index, 4))
        return FALSE;
    // Copied bytewise, as the index need not be a multiple of four.
    std::memcpy(rec->words.data() + index, &value, 4);
    return TRUE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return 0;
    if (index == QWL_STYLE) {
        // The minimized and maximized bits are added from the record's flags at each query, not
        // read from the stored style.
        ULONG s = rec->style;
        if (rec->minimized)
            s |= WS_MINIMIZED;
        if (rec->maximized)
            s |= WS_MAXIMIZED;
        return s;
    }
    if (!wordSpan(rec, index, 4))
        return 0;
    ULONG v;
    std::memcpy(&v, rec->words.data() + index, 4);
    return v;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT value)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return FALSE;
    if (index == QWS_ID) {
        rec->id = value;
        return TRUE;
    }
    // Negative indexes other than QWS_ID are kept by index, without a range check and for windows
    // of every class; one not set reads as 0.
    if (index < 0) {
        rec->frameWords[index] = value;
        return TRUE;
    }
    if (!wordSpan(rec, index, 2))
        return FALSE;
    std::memcpy(rec->words.data() + index, &value, 2);
    return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return 0;
    if (index == QWS_ID)
        return rec->id;
    if (index < 0) {
        auto it = rec->frameWords.find(index);
        return it == rec->frameWords.end() ? 0 : it->second;
    }
    if (!wordSpan(rec, index, 2))
        return 0;
    USHORT v;
    std::memcpy(&v, rec->words.data() + index, 2);
    return v;
}

BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask)
{
    if (!pmcore::find(hwnd))
        return FALSE;
    ULONG v = WinQueryWindowULong(hwnd, index);
    // These two were added by the query; written back, they would stay in the stored style after
    // the frame is restored.
    if (index == QWL_STYLE)
        v &= ~(WS_MINIMIZED | WS_MAXIMIZED);
    // Only bits in the mask change: 0x0F with mask 0x03 and data 0x01 gives 0x0D.
    return WinSetWindowULong(hwnd, index, (v & ~flMask) | (flData & flMask));
}

HWND WinQueryWindow(HWND hwnd, LONG cmd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return NULLHANDLE;
    switch (cmd) {
    case QW_OWNER:
        return rec->owner;
    case QW_PARENT:
        return rec->parent;
    case QW_TOP:
        return rec->children.empty() ? NULLHANDLE : rec->children.front();
    case QW_BOTTOM:
        return rec->children.empty() ? NULLHANDLE : rec->children.back();
    // The list runs from the top down, so QW_NEXT is the sibling just below and QW_PREV the one
    // just above; past either end the answer is NULLHANDLE.
    case QW_NEXT:
    case QW_PREV: {
        WindowRecord* p = pmcore::find(rec->parent);
        if (!p)
            return NULLHANDLE;
        auto& c = p->children;
        auto it = std::find(c.begin(), c.end(), hwnd);
        if (it == c.end())
            return NULLHANDLE;
        if (cmd == QW_NEXT)
            return it + 1 == c.end() ? NULLHANDLE : *(it + 1);
        return it == c.begin() ? NULLHANDLE : *(it - 1);
    }
    default:
        return NULLHANDLE;
    }
}

// Searches direct children only, top first: where two share an id, the upper one is returned.
HWND WinWindowFromID(HWND parent, ULONG id)
{
    WindowRecord* p = pmcore::find(parent);
    if (!p)
        return NULLHANDLE;
    for (HWND c : p->children)
        if (WindowRecord* r = pmcore::find(c); r && r->id == id)
            return c;
    return NULLHANDLE;
}

BOOL WinSetParent(HWND hwnd, HWND newParent, BOOL redraw)
{
    (void)redraw;
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || !pmcore::find(newParent) || pmcore::isDesktopLike(hwnd))
        return FALSE;
    // Nothing is done, so the window keeps its place in the z-order; a real change of parent puts
    // it on top.
    if (rec->parent == newParent)
        return TRUE;
    unlinkFromParent(*rec);
    linkToParent(*rec, newParent, HWND_TOP);
    if (QWidget* w = rec->widget.data()) {
        // Taken from the record because Qt hides a widget when its parent changes; setVisible
        // below brings it back once it has its place in the new parent.
        bool show = (rec->style & WS_VISIBLE) != 0;
        QWidget* pw = parentWidgetFor(newParent);
        w->setParent(pw);
        if (!pw) {
            w->setAttribute(Qt::WA_DontShowOnScreen, newParent == HWND_OBJECT);
            if (newParent == HWND_OBJECT)
                show = false;
        }
        pmcore::syncGeometry(*rec);
        w->setVisible(show);
    } else if (rec->cls && rec->cls->lazyWidget && (rec->style & WS_VISIBLE)) {
        // A lazy child moved into a shown parent gets its mirror now; otherwise it goes on
        // waiting.
        if (QWidget* pw = parentWidgetFor(newParent); pw && pw->isVisible())
            pmcore::ensureWidget(*rec);
    }
    return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND newOwner)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return FALSE;
    rec->owner = newOwner;
    return TRUE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ text)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec)
        return FALSE;
    rec->text = text ? text : "";
    // Comes before the titles are set: the control may cut rec.text, and the widget and the hook
    // then get the text as cut.
    if (rec->control)
        rec->control->textSet(*rec);
    // A frame's hook gives its window the task bar's title: setting the text
    // first would write the window's title to the server twice.
    const bool frameTitles = pmcore::frameHooks().textChanged && pmcore::isFrame(*rec);
    if (QWidget* w = rec->widget.data(); w && !frameTitles)
        w->setWindowTitle(QString::fromUtf8(rec->text.c_str()));
    if (pmcore::frameHooks().textChanged)
        pmcore::frameHooks().textChanged(*rec);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBuffer, CHAR* buffer)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || !buffer || cchBuffer <= 0)
        return 0;
    // Leaves room for the terminator: "Notes" into a buffer of 4 gives "Not" and returns 3. Sizes
    // are in bytes, not characters.
    size_t n = std::min<size_t>(rec->text.size(), cchBuffer - 1);
    std::memcpy(buffer, rec->text.data(), n);
    buffer[n] = 0;
    return static_cast<LONG>(n);
}

// Without the terminator, so a buffer for the whole text needs one byte more.
LONG WinQueryWindowTextLength(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    return rec ? static_cast<LONG>(rec->text.size()) : 0;
}
