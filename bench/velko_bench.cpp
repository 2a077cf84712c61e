// Start-up, save and memory of Velko with 512 notes of 4 KiB, each beside
// a floor measured in the same run: as many bare Qt top-level windows, each
// a frameless window with a plain-text edit holding the same text.
//
//   build/velko_bench [runs]      (default 5; QT_QPA_PLATFORM as you like)
//
// Every measurement runs in a child process of its own, so that start-up
// includes creating the application and peak memory is that run's alone.
#include "app/appprofile.h"
#include "app/globals.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "store/notestore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kNotes = 512;
constexpr int kTextBytes = 4096;

QByteArray noteText(int i)
{
    QByteArray line = "Note " + QByteArray::number(i) + ": the quick brown fox jumps over the lazy dog.\n";
    QByteArray t;
    while (t.size() < kTextBytes)
        t += line;
    return t.left(kTextBytes);
}

void put32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

void put16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

QByteArray appearance(int x, int y)
{
    QByteArray b;
    for (uint32_t v : {uint32_t(x), uint32_t(y), 160u, 120u, 0u})
        put32(b, v);
    for (uint16_t v : {uint16_t(x), uint16_t(y), uint16_t(160), uint16_t(120)})
        put16(b, v);
    for (uint32_t v : {1u, 0u, 0u, 1u, 0u, 0u, 0u, 0x00FFFFDDu, 0u})
        put32(b, v);
    put16(b, 0);
    return b;
}

void writeNotesFile(const QString& path)
{
    QByteArray f("Velko notes file\r\n\x1A", 19);
    f += appearance(0, 0);
    for (int i = 0; i < kNotes; ++i) {
        put16(f, uint16_t(i));
        f += appearance((i * 13) % 600, (i * 7) % 400);
        QByteArray t = noteText(i);
        put32(f, uint32_t(t.size()));
        f += t;
    }
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(f);
}

void runUntilIdle()
{
    for (int i = 0; i < 5; ++i) {
        pmauto::pump();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

int childVelko()
{
    QElapsedTimer clock;
    clock.start();
    g_hab = WinInitialize(0);
    WinCreateMsgQueue(g_hab, 0);
    g_profile = new AppProfile(g_settingItems, "velko.ini", 1);
    g_noteStore = new NoteStore("velko.not");
    runUntilIdle();
    double startMs = clock.nsecsElapsed() / 1e6;
    if (g_noteStore->count != kNotes)
        return 2;
    clock.restart();
    if (!g_noteStore->save(nullptr))
        return 3;
    double saveMs = clock.nsecsElapsed() / 1e6;
    std::printf("%f %f %f\n", startMs, saveMs, peakMiB());
    return 0;
}

int childFloor(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    std::vector<QWidget*> windows;
    std::vector<QPlainTextEdit*> edits;
    for (int i = 0; i < kNotes; ++i) {
        auto* w = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        w->setGeometry((i * 13) % 600, (i * 7) % 400, 160, 120);
        auto* e = new QPlainTextEdit(w);
        e->setGeometry(0, 0, 160, 120);
        e->setPlainText(QString::fromUtf8(noteText(i)));
        w->show();
        windows.push_back(w);
        edits.push_back(e);
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    double startMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    QSaveFile out("floor.txt");
    out.open(QIODevice::WriteOnly);
    for (auto* e : edits)
        out.write(e->toPlainText().toUtf8());
    out.commit();
    double saveMs = clock.nsecsElapsed() / 1e6;
    std::printf("%f %f %f\n", startMs, saveMs, peakMiB());
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child-velko") == 0)
        return childVelko();
    if (argc > 1 && std::strcmp(argv[1], "--child-floor") == 0)
        return childFloor(argc, argv);

    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<double> figures[2][3];
    for (int run = 0; run < runs; ++run) {
        for (int kind = 0; kind < 2; ++kind) {
            writeNotesFile(dir.path() + "/velko.not");
            QFile::remove(dir.path() + "/velko.ini");
            QProcess child;
            child.setWorkingDirectory(dir.path());
            child.start(QCoreApplication::applicationFilePath(), {kind == 0 ? "--child-velko" : "--child-floor"});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                std::fprintf(stderr, "run %d (%s) failed: %s\n", run, kind == 0 ? "velko" : "floor",
                             child.readAllStandardError().constData());
                return 1;
            }
            double a = 0, b = 0, c = 0;
            if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &a, &b, &c) != 3)
                return 1;
            figures[kind][0].push_back(a);
            figures[kind][1].push_back(b);
            figures[kind][2].push_back(c);
        }
    }
    const char* names[] = {"start until every note is shown and idle (ms)", "one save (ms)", "peak memory (MiB)"};
    std::printf("%d notes of %d bytes, median of %d runs, platform %s\n", kNotes, kTextBytes, runs,
                qEnvironmentVariable("QT_QPA_PLATFORM", "default").toUtf8().constData());
    std::printf("%-48s %12s %12s %8s\n", "", "velko", "floor", "ratio");
    for (int i = 0; i < 3; ++i) {
        double v = median(figures[0][i]), f = median(figures[1][i]);
        std::printf("%-48s %12.1f %12.1f %8.2f\n", names[i], v, f, f > 0 ? v / f : 0.0);
    }
    return 0;
}
