// Start-up, typing, save, idle, exit and memory of Velko, each beside a floor
// measured in the same run with the same settings: as many bare Qt top-level
// windows, each a frameless window with a plain-text edit holding the same
// text, with the same scroll bar and wrap.
//
//   build/bench/velko_bench [runs]     (default 3)
//
// VELKO_BENCH_LONG_BYTES sets the length of the long line (1 MiB);
// VELKO_BENCH_ONLY keeps the platforms and cases it names (words separated by
// spaces: "X mixed" runs the mixed case on X without a window manager). To see
// where the time goes: velko_bench --write-notes mixed in an empty directory,
// then perf record velko_bench --child-velko mixed (or --child-floor) there.
//
// Cases: 512 mixed notes of 4 KiB (vertical scroll bar and word wrap on,
// title bars alternately shown and hidden), one note whose text is a
// single line of 1 MiB without spaces, with word wrap on and off, and one
// note of 1 MiB in ordinary lines of words ("lines", wrapped). In the big
// notes a key is typed, also right after a save. Each case
// runs on the offscreen platform and, where Xvfb is installed, on a fresh
// X server for every measurement, without a window manager and, where
// openbox is installed, with openbox. Each X server picks a free display
// itself; a platform that fails is reported and the others' figures kept.
// Every figure comes with its range over the runs, and the table is printed
// again as Markdown for the README. On X the X server's own CPU until the
// start-up settles is counted too.
//
// Start-up has two ends: every note window mapped (Qt reports each visible
// top-level window exposed: on X once the server has mapped it and sent
// Expose, under openbox once openbox has mapped it; offscreen when it is
// shown), and the program idle: every window mapped, the last event a window
// or widget was sent before 300 ms without any (timers aside). Its CPU is counted up to the end of
// that quiet time.
//
// Every measurement runs in a child process of its own, so that start-up
// includes creating the application and peak memory is that run's alone.
// The exit time is that of the real program: from SIGTERM until the process
// is gone, the notes and settings written.
#include "benchnotes.h"

#include "app/appprofile.h"
#include "app/globals.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "store/notestore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSaveFile>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kNotes = 512;
constexpr int kTextBytes = 4096;
// The long line's length; VELKO_BENCH_LONG_BYTES sets another.
const int kLongBytes = qEnvironmentVariableIsSet("VELKO_BENCH_LONG_BYTES")
    ? qEnvironmentVariableIntValue("VELKO_BENCH_LONG_BYTES")
    : 1 << 20;
constexpr int kKeys = 20;
// Idle: this long without an event other than a timer's.
constexpr double kQuietMs = 300;

struct Case {
    const char* name;
    int notes;
    bool longLine;
    bool wrap;
    bool lines = false;   // one note of kLongBytes in ordinary lines
    bool big() const { return longLine || lines; }
};

const Case kCases[] = {
    {"mixed", kNotes, false, true},
    {"long-wrap", 1, true, true},
    {"long-nowrap", 1, true, false},
    {"lines", 1, false, true, true},
};

// Ordinary lines of words, 40 to 100 characters each, kLongBytes in all.
QByteArray linesText()
{
    static const char* const words[] = {"note", "the", "quick", "brown", "fox", "jumps", "over", "a", "lazy",
                                        "dog", "meeting", "tomorrow", "at", "ten", "call", "back", "buy", "milk"};
    QByteArray t;
    t.reserve(kLongBytes);
    uint32_t seed = 1;
    while (t.size() < kLongBytes) {
        seed = seed * 1103515245u + 12345u;
        const int length = 40 + int((seed >> 16) % 61);
        QByteArray line;
        while (line.size() < length) {
            seed = seed * 1103515245u + 12345u;
            line += words[(seed >> 16) % (sizeof(words) / sizeof(*words))];
            line += ' ';
        }
        t += line.left(length) + '\n';
    }
    return t.left(kLongBytes);
}

const Case& caseNamed(const char* name)
{
    for (const Case& c : kCases)
        if (std::strcmp(c.name, name) == 0)
            return c;
    return kCases[0];
}

QByteArray noteText(const Case& c, int i)
{
    if (c.lines)
        return linesText();
    if (c.longLine) {
        QByteArray t(kLongBytes, 'x');
        for (int k = 0; k < kLongBytes; ++k)
            t[k] = char('a' + (k * 7 + k / 26) % 26);
        return t;
    }
    QByteArray line = "Note " + QByteArray::number(i) + ": the quick brown fox jumps over the lazy dog.\n";
    QByteArray t;
    while (t.size() < kTextBytes)
        t += line;
    return t.left(kTextBytes);
}

QRect noteRect(const Case& c, int i)
{
    return c.big() ? QRect(40, 40, 400, 300) : QRect((i * 13) % 600, (i * 7) % 400, 160, 120);
}

// Title bars alternate in the mixed case; a big note keeps its own.
bool titleHidden(const Case& c, int i) { return !c.big() && i % 2 == 1; }

void writeNotesFile(const QString& path, const Case& c)
{
    writeNotesFile(path, BenchLook{QRect(0, 0, 160, 120)}, c.notes,
                   [&](int i) { return BenchLook{noteRect(c, i), titleHidden(c, i), !c.longLine, c.wrap}; },
                   [&](int i) { return noteText(c, i); });
}

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU per second spent by an idle program that nobody uses.
double idleCpuPerSecond()
{
    const double before = cpuMs();
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    return cpuMs() - before;
}

// Idle CPU per second while a note has the keyboard focus (its cursor
// blinks).
double focusedIdleCpuPerSecond(QPlainTextEdit* e)
{
    e->window()->activateWindow();
    e->setFocus(Qt::OtherFocusReason);
    // The window's activation (which repaints it once, in its active
    // colours) arrives from the X server a moment later: the blinking that
    // follows is what is measured.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000 && !(e->hasFocus() && e->window()->isActiveWindow()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    return idleCpuPerSecond();
}

// Types kKeys letters at the cursor of the edit, each shown before the next;
// with a save, each key waits for a save that was under way as it came.
double typeMsPerKey(QPlainTextEdit* e, bool velko, const std::function<void()>& save = {})
{
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < kKeys; ++k) {
        if (save)
            save();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(e, &press);
        QCoreApplication::sendEvent(e, &release);
        e->viewport()->repaint();
        runUntilIdle(velko);
    }
    return clock.nsecsElapsed() / 1e6 / kKeys;
}

// Moves to the end of the text and shows it.
double endMs(QPlainTextEdit* e, bool velko)
{
    QElapsedTimer clock;
    clock.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(e, &press);
    e->viewport()->repaint();
    runUntilIdle(velko);
    return clock.nsecsElapsed() / 1e6;
}

QPlainTextEdit* firstEdit()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            return e;
    return nullptr;
}

// Records when each top-level window last became exposed, from the window
// system's Expose events as they are delivered, and when any window or
// widget was last sent an event, for the idle point.
class ExposeClock : public QObject {
public:
    ExposeClock() { QCoreApplication::instance()->installEventFilter(this); }
    ~ExposeClock()
    {
        // VELKO_BENCH_EVENTS=1: what was sent to which class, most first.
        std::vector<std::pair<int, std::string>> counts;
        for (const auto& [what, n] : counts_)
            counts.emplace_back(n, what);
        std::sort(counts.rbegin(), counts.rend());
        for (size_t i = 0; i < counts.size() && i < 40; ++i)
            std::fprintf(stderr, "%8d %s\n", counts[i].first, counts[i].second.c_str());
    }

    // Waits (at most 60 s) until there are at least `count` visible
    // top-level windows and every one is exposed; returns when the last of
    // them became exposed, in monotonic ms, or -1.
    double allMapped(int count, bool pm)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            double last = 0;
            int visible = 0;
            bool all = true;
            for (QWindow* w : QGuiApplication::topLevelWindows()) {
                if (!w->isVisible())
                    continue;
                ++visible;
                auto it = exposedAt_.find(w);
                if (!w->isExposed() || it == exposedAt_.end()) {
                    all = false;
                    break;
                }
                last = std::max(last, it->second);
            }
            if (all && visible >= count)
                return last;
            if (pm)
                pmauto::pump();
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return -1;
    }

    // Runs the loop until no window or widget has been sent an event (other
    // than a timer's) for `quiet` ms, at most 20 s; returns when the last
    // one came, in monotonic ms.
    double idleAt(double quiet, bool pm)
    {
        lastEvent_ = monotonicMs();
        QElapsedTimer waited;
        waited.start();
        while (monotonicMs() - lastEvent_ < quiet && waited.elapsed() < 20000) {
            if (pm)
                pmauto::pump();
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return lastEvent_;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Work is what windows and widgets are sent; the waits above run on
        // timers (and delete them after).
        if (e->type() != QEvent::Timer && (o->isWidgetType() || o->isWindowType()))
            lastEvent_ = monotonicMs();
        if (countEvents_)
            ++counts_[std::string(o->metaObject()->className()) + " " + std::to_string(int(e->type()))];
        if (e->type() == QEvent::Expose && o->isWindowType()) {
            // Qt sets the window's exposed state before it delivers the event.
            auto* w = static_cast<QWindow*>(o);
            const bool now = w->isExposed();
            bool& was = exposed_[w];
            if (now && !was)
                exposedAt_[w] = monotonicMs();
            was = now;
        }
        return false;
    }

private:
    const bool countEvents_ = std::getenv("VELKO_BENCH_EVENTS") != nullptr;
    std::map<std::string, int> counts_;
    double lastEvent_ = 0;
    std::map<QWindow*, bool> exposed_;
    std::map<QWindow*, double> exposedAt_;
};

void print(const std::map<std::string, double>& figures)
{
    for (const auto& [k, v] : figures)
        std::printf("%s=%f\n", k.c_str(), v);
    std::fflush(stdout);
}

// Tells the parent that start-up has settled, so that it reads the X
// server's CPU up to here. With VELKO_BENCH_START_ONLY the child ends here,
// for a profile of the start-up alone (no save at exit, no atexit handlers).
void saySettled(const std::map<std::string, double>& figures)
{
    std::printf("settled\n");
    std::fflush(stdout);
    if (std::getenv("VELKO_BENCH_START_ONLY")) {
        print(figures);
        std::_Exit(0);
    }
}

int childVelko(const Case& c)
{
    std::map<std::string, double> f;
    const double t0 = monotonicMs();
    g_hab = WinInitialize(0);
    WinCreateMsgQueue(g_hab, 0);
    ExposeClock exposes;
    g_profile = new AppProfile(g_settingItems, "velko.ini", 1);
    g_noteStore = new NoteStore("velko.not");
    if (g_noteStore->count != c.notes)
        return 2;
    const double mapped = exposes.allMapped(c.notes, true);
    if (mapped < 0)
        return 6;
    f["mapped"] = mapped - t0;
    f["start"] = exposes.idleAt(kQuietMs, true) - t0;
    f["cpu"] = cpuMs();
    saySettled(f);
    f["idle"] = idleCpuPerSecond();
    QPlainTextEdit* e = firstEdit();
    if (!e)
        return 4;
    f["focused"] = focusedIdleCpuPerSecond(e);
    if (c.big()) {
        f["type"] = typeMsPerKey(e, true);
        // The autosave's own path: it writes because the last key changed the note.
        f["typesave"] = typeMsPerKey(e, true, [] { g_noteStore->autosave(); });
        f["end"] = endMs(e, true);
    }
    // For a profile of the save alone: that many saves more before the one measured.
    if (const char* extra = std::getenv("VELKO_BENCH_EXTRA_SAVES")) {
        for (int i = std::atoi(extra); i > 0; --i) {
            if (!g_noteStore->save(nullptr))
                return 3;
            QCoreApplication::processEvents();
        }
    }
    QElapsedTimer clock;
    clock.start();
    if (!g_noteStore->save(nullptr))
        return 3;
    f["save"] = clock.nsecsElapsed() / 1e6;
    f["memory"] = peakMiB();
    print(f);
    return 0;
}

// The floor saves the same bytes as the notes file holds its texts, through a
// temporary file, fsync and rename.
void floorSave(const std::vector<QPlainTextEdit*>& edits)
{
    QSaveFile out("floor.txt");
    out.open(QIODevice::WriteOnly);
    for (auto* e : edits)
        out.write(e->toPlainText().toUtf8());
    out.flush();
    fsync(out.handle());
    out.commit();
}

std::vector<QPlainTextEdit*> floorWindows(const Case& c)
{
    std::vector<QPlainTextEdit*> edits;
    for (int i = 0; i < c.notes; ++i) {
        auto* w = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        const QRect r = noteRect(c, i);
        w->setGeometry(r);
        auto* e = new QPlainTextEdit(w);
        // A shown title bar takes the top of the window, as in the note.
        const int title = titleHidden(c, i) ? 0 : 18;
        e->setGeometry(0, title, r.width(), r.height() - title);
        e->setFrameShape(QFrame::NoFrame);
        e->setVerticalScrollBarPolicy(c.longLine ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setLineWrapMode(c.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // Qt's own word wrap looks for the end of the word on every line: on
        // a long line it takes minutes. The floor breaks it anywhere.
        if (c.longLine && c.wrap)
            e->setWordWrapMode(QTextOption::WrapAnywhere);
        e->setPlainText(QString::fromUtf8(noteText(c, i)));
        w->show();
        edits.push_back(e);
    }
    return edits;
}

int childFloor(int argc, char** argv, const Case& c)
{
    std::map<std::string, double> f;
    const double t0 = monotonicMs();
    QApplication app(argc, argv);
    ExposeClock exposes;
    std::vector<QPlainTextEdit*> edits = floorWindows(c);
    const double mapped = exposes.allMapped(c.notes, false);
    if (mapped < 0)
        return 6;
    f["mapped"] = mapped - t0;
    f["start"] = exposes.idleAt(kQuietMs, false) - t0;
    f["cpu"] = cpuMs();
    saySettled(f);
    f["idle"] = idleCpuPerSecond();
    f["focused"] = focusedIdleCpuPerSecond(edits[0]);
    if (c.big()) {
        f["type"] = typeMsPerKey(edits[0], false);
        f["typesave"] = typeMsPerKey(edits[0], false, [&] { floorSave(edits); });
        f["end"] = endMs(edits[0], false);
    }
    QElapsedTimer clock;
    clock.start();
    floorSave(edits);
    f["save"] = clock.nsecsElapsed() / 1e6;
    f["memory"] = peakMiB();
    print(f);
    return 0;
}

int signalPipe[2] = {-1, -1};

void onTerm(int)
{
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(signalPipe[1], &b, 1);
}

// The floor's exit: on SIGTERM it saves as above and quits.
int childFloorExit(int argc, char** argv, const Case& c)
{
    QApplication app(argc, argv);
    std::vector<QPlainTextEdit*> edits = floorWindows(c);
    if (pipe2(signalPipe, O_CLOEXEC) != 0)
        return 5;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        floorSave(edits);
        QCoreApplication::quit();
    });
    std::signal(SIGTERM, onTerm);
    runUntilIdle(false);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

double processCpuMs(qint64 pid);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// A figure over several runs: its median and range.
struct Spread {
    double median = -1, low = -1, high = -1;
    std::string text(int decimals) const
    {
        if (median < 0)
            return "-";
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%.*f [%.*f-%.*f]", decimals, median, decimals, low, decimals, high);
        return buffer;
    }
};

Spread spread(const std::vector<double>& v)
{
    if (v.empty())
        return {};
    return {median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

// A fresh X server, without a window manager or with openbox, for one
// measurement. Xvfb picks a free display itself (-displayfd), so that other
// servers on the machine never stop the run.
class XServer {
public:
    XServer(const QString& xvfb, bool openbox)
    {
        process_.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!process_.waitForStarted(5000)) {
            why_ = "Xvfb does not start";
            return;
        }
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        while (!number.contains('\n') && process_.state() == QProcess::Running && waited.elapsed() < 10000)
            if (process_.waitForReadyRead(200))
                number += process_.readAllStandardOutput();
        bool ok = false;
        const int n = number.trimmed().toInt(&ok);
        if (!ok || process_.state() != QProcess::Running) {
            why_ = "Xvfb could not start an X server: " + QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
            stop();
            return;
        }
        display_ = QString(":%1").arg(n);
        if (openbox && !startOpenbox()) {
            why_ = "openbox could not start on " + display_;
            display_.clear();
        }
    }
    ~XServer() { stop(); }
    const QString& display() const { return display_; }
    // Why there is no display, when there is none.
    const QString& why() const { return why_; }
    // The server's own CPU time so far, in ms.
    double cpuMs() const { return processCpuMs(process_.processId()); }

private:
    // Starts openbox and waits until it manages the screen.
    bool startOpenbox()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        wm_.setProcessEnvironment(env);
        wm_.start("openbox", {});
        if (!wm_.waitForStarted(5000))
            return false;
        for (int wait = 0; wait < 500 && wm_.state() == QProcess::Running; ++wait) {
            QProcess xprop;
            xprop.setProcessEnvironment(env);
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished(5000);
            if (xprop.readAllStandardOutput().contains("window id"))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    void stop()
    {
        for (QProcess* p : {&wm_, &process_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(3000);
            }
    }
    QProcess process_;
    QProcess wm_;
    QString display_, why_;
};

QProcessEnvironment childEnvironment(const QString& platform, const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    return env;
}

using Figures = std::map<std::string, double>;

bool parseFigures(const QByteArray& out, Figures& f)
{
    for (const QByteArray& line : out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            f[line.left(eq).toStdString()] = line.mid(eq + 1).toDouble();
    }
    return !f.empty();
}

// CPU time of a process so far, from /proc.
double processCpuMs(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / sysconf(_SC_CLK_TCK);
}

// Starts a program, waits until it is idle (or says so), sends SIGTERM and
// returns the milliseconds until it is gone, or -1.
double exitMs(QProcess& p, bool saysReady)
{
    if (saysReady) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(600000))
                return -1;
    } else {
        // Idle: no CPU used for 300 ms.
        double last = -2;
        for (int quiet = 0; quiet < 15;) {
            QThread::msleep(20);
            const double now = processCpuMs(p.processId());
            if (now < 0)
                return -1;
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
    }
    const double t0 = monotonicMs();
    kill(static_cast<pid_t>(p.processId()), SIGTERM);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return monotonicMs() - t0;
}

}  // namespace

int main(int argc, char** argv)
{
    // For a profiler: the notes file of a case, then the child that loads it.
    if (argc > 2 && std::strcmp(argv[1], "--write-notes") == 0) {
        writeNotesFile("velko.not", caseNamed(argv[2]));
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--child-velko") == 0)
        return childVelko(caseNamed(argv[2]));
    if (argc > 2 && std::strcmp(argv[1], "--child-floor") == 0)
        return childFloor(argc, argv, caseNamed(argv[2]));
    if (argc > 2 && std::strcmp(argv[1], "--child-floor-exit") == 0)
        return childFloorExit(argc, argv, caseNamed(argv[2]));

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString velko = QCoreApplication::applicationDirPath() + "/../velko";
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    struct Platform {
        std::string name;
        bool x;
        bool openbox;
    };
    std::vector<Platform> platforms = {{"offscreen", false, false}};
    if (!xvfb.isEmpty()) {
        platforms.push_back({"X", true, false});
        if (!QStandardPaths::findExecutable("openbox").isEmpty() && !QStandardPaths::findExecutable("xprop").isEmpty())
            platforms.push_back({"X+openbox", true, true});
    }

    // A platform that fails is reported and left out of the later runs; the
    // others' figures are kept.
    std::map<std::string, std::string> failed;
    auto fail = [&failed](const std::string& platform, const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", platform.c_str(), why.c_str());
        failed.emplace(platform, why);
    };
    // Every measurement on X gets an X server of its own, started afresh.
    auto freshServer = [&](const Platform& platform, std::unique_ptr<XServer>& x) {
        x.reset();
        if (!platform.x)
            return true;
        x = std::make_unique<XServer>(xvfb, platform.openbox);
        if (x->display().isEmpty()) {
            fail(platform.name, "no X server: " + x->why().toStdString());
            return false;
        }
        return true;
    };

    // VELKO_BENCH_ONLY narrows the run to the platforms and cases it names; a
    // group it names none of is run whole.
    const QStringList only = qEnvironmentVariable("VELKO_BENCH_ONLY").split(' ', Qt::SkipEmptyParts);
    QStringList platformNames, caseNames;
    for (const Platform& p : platforms)
        platformNames << QString::fromStdString(p.name);
    for (const Case& c : kCases)
        caseNames << c.name;
    auto selected = [&only](const QString& name, const QStringList& group) {
        return only.contains(name) || std::none_of(group.begin(), group.end(), [&](const QString& g) { return only.contains(g); });
    };
    std::erase_if(platforms, [&](const Platform& p) { return !selected(QString::fromStdString(p.name), platformNames); });

    QTemporaryDir dir;
    // figures[platform/case][metric][kind]
    std::map<std::string, std::map<std::string, std::array<std::vector<double>, 2>>> figures;
    for (int run = 0; run < runs; ++run) {
        for (const Platform& platform : platforms) {
            const QString qpa = platform.x ? "xcb" : "offscreen";
            for (const Case& c : kCases) {
                if (!selected(c.name, caseNames) || failed.count(platform.name))
                    continue;
                const std::string key = platform.name + " " + c.name;
                for (int kind = 0; kind < 2 && !failed.count(platform.name); ++kind) {
                    // Start-up, typing, idle, save, memory.
                    std::unique_ptr<XServer> x;
                    if (!freshServer(platform, x))
                        break;
                    writeNotesFile(dir.path() + "/velko.not", c);
                    QFile::remove(dir.path() + "/velko.ini");
                    QProcess child;
                    child.setWorkingDirectory(dir.path());
                    child.setProcessEnvironment(childEnvironment(qpa, x ? x->display() : QString()));
                    const double serverCpu0 = x ? x->cpuMs() : 0;
                    child.start(self, {kind == 0 ? "--child-velko" : "--child-floor", c.name});
                    // The X server's work for the start-up, until the child says it settled.
                    QByteArray out;
                    double serverCpu = -1;
                    while (serverCpu < 0 && child.waitForReadyRead(600000)) {
                        out += child.readAllStandardOutput();
                        if (out.contains("settled\n"))
                            serverCpu = x ? x->cpuMs() - serverCpu0 : 0;
                    }
                    Figures f;
                    if (!child.waitForFinished(600000) || child.exitCode() != 0
                        || !parseFigures(out + child.readAllStandardOutput(), f)) {
                        fail(platform.name, key + (kind == 0 ? " velko" : " floor") + " failed (status "
                                                + std::to_string(child.exitCode()) + "): "
                                                + child.readAllStandardError().toStdString());
                        break;
                    }
                    if (x)
                        f["xcpu"] = serverCpu;
                    for (const auto& [k, v] : f)
                        figures[key][k][kind].push_back(v);

                    // Exit after SIGTERM, of the real program.
                    if (!freshServer(platform, x))
                        break;
                    writeNotesFile(dir.path() + "/velko.not", c);
                    QProcess prog;
                    prog.setWorkingDirectory(dir.path());
                    prog.setProcessEnvironment(childEnvironment(qpa, x ? x->display() : QString()));
                    if (kind == 0)
                        prog.start(velko, {});
                    else
                        prog.start(self, {"--child-floor-exit", c.name});
                    const double ms = prog.waitForStarted() ? exitMs(prog, kind == 1) : -1;
                    if (ms < 0) {
                        fail(platform.name, key + (kind == 0 ? " velko" : " floor") + " exit failed: "
                                                + prog.readAllStandardError().toStdString());
                        prog.kill();
                        prog.waitForFinished();
                        break;
                    }
                    figures[key]["exit"][kind].push_back(ms);
                }
            }
        }
    }

    const std::pair<const char*, const char*> metrics[] = {
        {"mapped", "start until every window exposed (ms)"},
        {"start", "start until idle (ms)"},
        {"cpu", "CPU of that start (ms)"},
        {"xcpu", "X server's CPU for that start (ms)"},
        {"memory", "peak memory (MiB)"},
        {"idle", "idle CPU, no note focused (ms/s)"},
        {"focused", "idle CPU, one note focused (ms/s)"},
        {"type", "typing, per key shown (ms)"},
        {"typesave", "typing, each key after a save (ms)"},
        {"end", "Ctrl+End shown (ms)"},
        {"save", "one save (ms)"},
        {"exit", "SIGTERM until the process is gone (ms)"},
    };
    // "ratio" divides the medians; "paired" is the median of each run's own
    // ratio, Velko and its floor measured one after the other, which a
    // machine whose speed drifts during the run disturbs less. Every figure
    // comes with its range over the runs, [lowest-highest].
    struct Row {
        std::string key, label;
        Spread velko, floor, paired;
        double ratio;
    };
    std::vector<Row> rows;
    for (const Platform& platform : platforms)
        for (const Case& c : kCases) {
            const std::string key = platform.name + " " + c.name;
            for (const auto& [m, label] : metrics) {
                auto it = figures[key].find(m);
                if (it == figures[key].end() || it->second[0].empty() || it->second[1].empty())
                    continue;
                std::vector<double> paired;
                for (size_t i = 0; i < std::min(it->second[0].size(), it->second[1].size()); ++i)
                    if (it->second[1][i] > 0)
                        paired.push_back(it->second[0][i] / it->second[1][i]);
                const Spread v = spread(it->second[0]), f = spread(it->second[1]);
                rows.push_back({key, label, v, f, spread(paired), f.median > 0 ? v.median / f.median : 0.0});
            }
        }
    std::printf("median of %d runs [range]; long lines are %d bytes\n", runs, kLongBytes);
    std::printf("%-22s %-40s %24s %24s %7s %20s\n", "platform and case", "", "velko", "floor", "ratio", "paired");
    for (const Row& r : rows)
        std::printf("%-22s %-40s %24s %24s %7.2f %20s\n", r.key.c_str(), r.label.c_str(), r.velko.text(1).c_str(),
                    r.floor.text(1).c_str(), r.ratio, r.paired.text(2).c_str());
    for (const auto& [platform, why] : failed)
        std::printf("%s: not measured to the end: %s\n", platform.c_str(), why.c_str());

    // The same table in Markdown, for the README.
    std::printf("\n| platform and case | figure | Velko | floor | ratio | paired |\n|---|---|---|---|---|---|\n");
    for (const Row& r : rows)
        std::printf("| %s | %s | %s | %s | %.2f | %s |\n", r.key.c_str(), r.label.c_str(), r.velko.text(1).c_str(),
                    r.floor.text(1).c_str(), r.ratio, r.paired.text(2).c_str());
    return failed.empty() ? 0 : 1;
}
