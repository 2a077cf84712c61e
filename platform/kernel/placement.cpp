// Where top-level windows are shown and which of their rectangles is kept:
// the one chosen by the user (or the notes file) stays in the record while
// the window is shown within the screens' reach, or where the window manager
// put it by itself; what the server reports is followed.
#include "kernel/reach.h"
#include "kernel/wincore.h"
#include "x11/nativeposition.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <memory>
#include <string>

namespace pmcore {

namespace {

// A top-level window whose rectangle the server has just reported: the
// record follows it, and nothing is asked of the server in return (a
// request in the middle of a window manager's move would fight it).
HWND reportedWindow = 0;

// How long after a placement request or a show the window manager's own
// reports are taken as its placement; the real position is read back within.
constexpr int placementMs = 1000;
constexpr int readBackMs[] = {200, 900};

PmRect pmRectOf(const QRect& r)
{
    LONG cy = r.height();
    return PmRect{r.x(), pmScreenPoint(QPoint(r.x(), r.y() + cy)).y, r.width(), cy};
}

PmRect shownOf(const WindowRecord& rec) { return PmRect{rec.x, rec.y, rec.cx, rec.cy}; }

void setShown(WindowRecord& rec, const PmRect& shown)
{
    HWND hwnd = rec.hwnd;
    keepRestoreWords(rec);
    applyRect(rec, shown.x, shown.y, shown.cx, shown.cy, SWP_MOVE | SWP_SIZE);
    if (WindowRecord* r = find(hwnd); r && r->chosen && *r->chosen == shownOf(*r))
        r->chosen.reset();
}

void readBack(HWND hwnd);
void readBackAll(const std::vector<HWND>& windows);

// The windows waiting to be read back at one of the delays. They are read
// together, one exchange with the server for all (a start-up that places
// hundreds of windows would otherwise wake the server and the program
// three times per window). Each is read no sooner than its delay after its
// last request; the first waiting is read within twice its delay.
struct ReadBackBatch {
    int ms = 0;
    std::vector<std::pair<HWND, QDeadlineTimer>> due;
    QPointer<QTimer> timer;

    void add(HWND hwnd)
    {
        QDeadlineTimer when(ms);
        auto it = std::find_if(due.begin(), due.end(), [hwnd](const auto& d) { return d.first == hwnd; });
        if (it != due.end())
            it->second = when;
        else
            due.emplace_back(hwnd, when);
        schedule();
    }

    void schedule()
    {
        if (due.empty() || !qApp)
            return;
        if (!timer) {
            timer = new QTimer(qApp);
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, timer, [this] { fire(); });
        }
        qint64 first = due.front().second.remainingTime(), last = first;
        for (const auto& d : due) {
            first = std::min(first, d.second.remainingTime());
            last = std::max(last, d.second.remainingTime());
        }
        timer->start(static_cast<int>(std::min(last, first + ms)));
    }

    void fire()
    {
        std::vector<HWND> now;
        auto notDue = std::stable_partition(due.begin(), due.end(), [](const auto& d) { return !d.second.hasExpired(); });
        for (auto it = notDue; it != due.end(); ++it)
            now.push_back(it->first);
        due.erase(notDue, due.end());
        schedule();
        readBackAll(now);
    }
};

ReadBackBatch& batch(size_t i)
{
    static ReadBackBatch batches[std::size(readBackMs)];
    batches[i].ms = readBackMs[i];
    return batches[i];
}

// The window manager may place the window otherwise than asked, now or
// when it maps it: its reports count as its own for a moment, and the
// server is asked where the window really is.
void expectPlacement(WindowRecord& rec)
{
    if (!isDesktopLike(rec.parent) || !rec.widget)
        return;
    rec.placing = QDeadlineTimer(placementMs);
    for (size_t i = 0; i < std::size(readBackMs); ++i)
        batch(i).add(rec.hwnd);
}

bool managerPlacing(const WindowRecord& rec) { return !rec.placing.hasExpired(); }

// The rectangle a top-level window is shown at for its chosen one.
void showChosen(WindowRecord& rec, const PmRect& c)
{
    long long top = desktop().cy - (static_cast<long long>(c.y) + c.cy);
    bool icon = isFrame(rec) && rec.minimized;
    QRect shown = pmreach::shownRect(c.x, top, c.cx, c.cy, pmreach::workAreas(), icon);
    rec.chosen = c;
    setShown(rec, pmRectOf(shown));
}

void refitAll();

// Says once, when the first window is placed, that the places of windows
// cannot be kept on this platform, and how to run where they can.
void warnPositionsUnknown()
{
    static bool warned = false;
    if (warned || positionsKnown() || !qApp)
        return;
    warned = true;
    QTimer::singleShot(0, qApp, [] {
        std::string text = "Velko cannot keep the places of its windows on the native Wayland platform "
                           "(QT_QPA_PLATFORM="
            + qEnvironmentVariable("QT_QPA_PLATFORM").toStdString()
            + "): Wayland does not tell a program where its windows are. Your notes keep the places they "
              "had, and moves made in this session are not saved.\n\nStart Velko without QT_QPA_PLATFORM "
              "to run it through XWayland, where every note comes back where you left it.";
        std::fprintf(stderr, "%s\n", text.c_str());
        // The box only informs: a close meanwhile (a logout, SIGTERM) takes it away.
        auto* watch = new QTimer(qApp);
        auto warning = std::make_shared<QPointer<QDialog>>();   // the box, once it is up
        QObject::connect(watch, &QTimer::timeout, watch, [warning] {
            if (!quitPosted())
                return;
            if (QDialog* box = warning->data(); box && box == QApplication::activeModalWidget())
                box->reject();
        });
        watch->start(100);
        QTimer::singleShot(0, qApp, [warning] {
            *warning = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        });
        if (auto& box = serviceHooks().messageBox)
            box(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Velko", 0, MB_OK | MB_WARNING | MB_MOVEABLE);
        watch->deleteLater();
    });
}

// Screens come and go (a monitor unplugged, a new resolution): every
// top-level window is shown again within reach of the screens now there,
// from the rectangle chosen for it, which the change leaves alone.
void watchScreens()
{
    static QPointer<QGuiApplication> watched;
    if (!qApp || watched == qApp)
        return;
    watched = qApp;
    auto refitSoon = [] { QTimer::singleShot(0, qApp, refitAll); };
    auto watch = [refitSoon](QScreen* s) {
        QObject::connect(s, &QScreen::geometryChanged, qApp, refitSoon);
        QObject::connect(s, &QScreen::availableGeometryChanged, qApp, refitSoon);
    };
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [watch, refitSoon](QScreen* s) {
        watch(s);
        refitSoon();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, refitSoon);
}

void refitAll()
{
    std::vector<HWND> tops = desktop().children;
    for (HWND h : tops) {
        WindowRecord* rec = find(h);
        if (!rec || !rec->widget || (!rec->minimized && rec->maximized))
            continue;
        showChosen(*rec, chosenRect(*rec));
        if ((rec = find(h))) {
            expectPlacement(*rec);
            if (rec->minimized)
                syncVisibility(*rec);   // the icon follows
        }
    }
}

// fromServer: the rectangle was just read from the server, not reported by Qt.
void recordGeometry(WindowRecord& rec, const QRect& reported, bool settleLater, bool fromServer = false)
{
    if (syncing() || rec.minimized)
        return;
    QRect r = reported;
    if (auto real = fromServer ? std::nullopt : pmnative::topLeft(rec.widget.data())) {
        r.moveTopLeft(*real);
        // A window manager that reparents or restores a window may report a
        // position on its way and then leave Qt nothing more to report: the
        // real position is read once more when the moves have settled.
        if (settleLater && !rec.geometryUnsettled) {
            rec.geometryUnsettled = true;
            QTimer::singleShot(100, rec.widget.data(), [h = rec.hwnd] {
                if (WindowRecord* w = find(h))
                    settleGeometry(*w);
            });
        }
    }
    if (!isDesktopLike(rec.parent))
        return;     // only top-level windows are moved by the window manager
    if (!positionsKnown())
        r.moveTopLeft(qtRectOf(rec).topLeft());     // where Qt cannot tell, the record's place stands
    PmRect now = pmRectOf(r);
    if (now == shownOf(rec))
        return;
    if (managerPlacing(rec)) {
        // Shown where the manager put it; the rectangle chosen before stays,
        // also when the manager refused a request to move a shown window.
        // A report of the very place asked for carries the request out, also
        // after one on the way.
        if (now == rec.shownAsked)
            rec.chosen = rec.chosenAsked;
        else
            rec.chosen = rec.chosenBefore ? *rec.chosenBefore : chosenRect(rec);
    } else if (!positionsKnown()) {
        // A size the user gave; the place stays the stored one.
        PmRect c = chosenRect(rec);
        rec.chosen = PmRect{c.x, c.y, now.cx, now.cy};
    } else {
        rec.chosen.reset();     // the user's move or size: the new place is chosen
        rec.chosenBefore.reset();
    }
    HWND outer = reportedWindow;
    reportedWindow = rec.hwnd;
    setShown(rec, now);
    reportedWindow = outer;
}

bool readable(const WindowRecord* rec)
{
    return rec && !syncing() && !rec->minimized && rec->widget && rec->widget->isVisible();
}

void readBack(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    if (!readable(rec))
        return;
    if (auto real = pmnative::rect(rec->widget.data()))
        recordGeometry(*rec, *real, false, true);
}

void readBackAll(const std::vector<HWND>& windows)
{
    std::vector<HWND> asked;
    std::vector<QWidget*> widgets;
    for (HWND h : windows)
        if (WindowRecord* rec = find(h); readable(rec)) {
            asked.push_back(h);
            widgets.push_back(rec->widget.data());
        }
    const std::vector<std::optional<QRect>> real = pmnative::rects(widgets);
    // Each record may have changed (or gone) with the one before it.
    for (size_t i = 0; i < asked.size(); ++i)
        if (WindowRecord* rec = find(asked[i]); real[i] && readable(rec) && rec->widget == widgets[i])
            recordGeometry(*rec, *real[i], false, true);
}

}  // namespace

bool followingReport(HWND hwnd) { return hwnd && hwnd == reportedWindow; }

// A normal frame's restore words follow its rectangle, so that they always
// hold where it will come back to: the rectangle chosen for it.
void keepRestoreWords(WindowRecord& rec)
{
    if (!isFrame(rec) || rec.minimized || rec.maximized)
        return;
    PmRect c = chosenRect(rec);
    rec.frameWords[QWS_XRESTORE] = static_cast<USHORT>(c.x);
    rec.frameWords[QWS_YRESTORE] = static_cast<USHORT>(c.y);
    rec.frameWords[QWS_CXRESTORE] = static_cast<USHORT>(c.cx);
    rec.frameWords[QWS_CYRESTORE] = static_cast<USHORT>(c.cy);
}

void followSystemMove(WindowRecord& rec)
{
    if (!rec.widget || !isDesktopLike(rec.parent))
        return;
    auto* timer = new QTimer(rec.widget.data());
    timer->setInterval(100);
    auto started = std::make_shared<QDeadlineTimer>(500);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, started, h = rec.hwnd] {
        readBack(h);
        // Until the button is let go, and a little while for a manager that
        // has not taken the pointer yet.
        if (!started->hasExpired() || pmnative::buttonsHeld())
            return;
        readBack(h);
        timer->deleteLater();
    });
    timer->start();
}

PmRect shownForChosen(const PmRect& r)
{
    for (HWND h : desktop().children)
        if (WindowRecord* rec = find(h); rec && rec->chosen && *rec->chosen == r && rec->widget && rec->widget->isVisible())
            return shownOf(*rec);
    return r;
}

void readBackNow(WindowRecord& rec)
{
    // A save asks for every window's place in turn: the first question reads
    // every shown top-level window that the server may have moved since its
    // last read, in one exchange, and until the program next returns to its
    // event loop (where a move could be reported) the places read stand.
    static bool fresh = false;
    if (fresh || !qApp || !pmnative::placesReadable())
        return;
    std::vector<HWND> tops;
    std::vector<QWidget*> widgets;
    for (HWND h : desktop().children)
        if (WindowRecord* r = find(h); readable(r)) {
            tops.push_back(h);
            widgets.push_back(r->widget.data());
        }
    if (std::find(tops.begin(), tops.end(), rec.hwnd) == tops.end())
        return;
    fresh = true;
    QTimer::singleShot(0, qApp, [] { fresh = false; });
    const std::vector<bool> moved = pmnative::mayHaveMoved(widgets);
    std::vector<HWND> stale;
    for (size_t i = 0; i < tops.size(); ++i)
        if (moved[i])
            stale.push_back(tops[i]);
    if (!stale.empty())
        readBackAll(stale);
}

bool positionsKnown() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

PmRect chosenRect(const WindowRecord& rec) { return rec.chosen.value_or(shownOf(rec)); }

void userTookOver(WindowRecord& rec)
{
    rec.placing = QDeadlineTimer(0);
    rec.chosenBefore.reset();
}

void requestRect(WindowRecord& rec, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    if (!isDesktopLike(rec.parent)) {
        applyRect(rec, x, y, cx, cy, fl);
        return;
    }
    watchScreens();
    warnPositionsUnknown();
    // The chosen rectangle is kept in the 16-bit range of PM's words, so
    // that no figure derived from it can overflow.
    PmRect c = chosenRect(rec);
    const PmRect before = c;
    if (fl & SWP_MOVE) {
        c.x = std::clamp<LONG>(x, -32768, 32767);
        c.y = std::clamp<LONG>(y, -32768, 32767);
    }
    if (fl & SWP_SIZE) {
        c.cx = std::clamp<LONG>(cx, 0, 32767);
        c.cy = std::clamp<LONG>(cy, 0, 32767);
    }
    bool onScreen = rec.widget && rec.widget->isVisible();
    if (!managerPlacing(rec))
        rec.chosenBefore.reset();
    if (onScreen && !rec.chosenBefore)
        rec.chosenBefore = before;
    if (!onScreen)
        rec.chosenBefore.reset();
    HWND hwnd = rec.hwnd;
    showChosen(rec, c);
    if (WindowRecord* r = find(hwnd)) {
        r->chosenAsked = c;
        r->shownAsked = shownOf(*r);
        expectPlacement(*r);
    }
}

void noteShown(WindowRecord& rec)
{
    if (isDesktopLike(rec.parent))
        expectPlacement(rec);
}

void noteUserGeometry(WindowRecord& rec, const QRect& reported) { recordGeometry(rec, reported, true); }

void userMovedTo(WindowRecord& rec, const QRect& qtRect)
{
    if (!isDesktopLike(rec.parent) || rec.minimized)
        return;
    userTookOver(rec);
    rec.chosen.reset();
    setShown(rec, pmRectOf(qtRect));
}

void settleGeometry(WindowRecord& rec)
{
    if (!rec.geometryUnsettled || syncing())
        return;
    rec.geometryUnsettled = false;
    if (QWidget* w = rec.widget.data(); w && w->isVisible())
        recordGeometry(rec, w->geometry(), false);
}
}  // namespace pmcore
