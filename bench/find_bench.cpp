// "Do first" over 512 notes of 64 KiB whose only match ends the last note,
// beside a memmem scan of the same bytes in the same run, with and without
// case sensitivity. The press goes to the running find dialog, as a click
// on its button does: the settings are stored, the step runs, "Do next" is
// enabled.
//
//   build/bench/find_bench [runs]      (default 9; QT_QPA_PLATFORM as you like)
//
// The first step of each kind is reported on its own: it is the one that
// builds what the edit controls keep for searching (the folded text for a
// search without case). The others are the steady figures.
#include "benchnotes.h"

#include "app/appprofile.h"
#include "app/globals.h"
#include "find/finddialog.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kNotes = 512;
constexpr int kTextBytes = 64 * 1024;
constexpr const char* kMatch = "Windows";

QByteArray noteText(int i)
{
    QByteArray line = "Note " + QByteArray::number(i) + ": the quick brown fox jumps over the lazy dog.\n";
    QByteArray t;
    while (t.size() < kTextBytes)
        t += line;
    t = t.left(kTextBytes);
    if (i == kNotes - 1)
        t.replace(kTextBytes - int(std::strlen(kMatch)), int(std::strlen(kMatch)), kMatch);
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One press of "Do first" until it returns; -1 when it did not find the match.
double timeDoFirst(HWND dialog)
{
    QElapsedTimer clock;
    clock.start();
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(IDC_FIND_FIRST), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    const double ms = clock.nsecsElapsed() / 1e6;
    return g_noteStore->searchSlot == kNotes - 1 && WinIsWindowEnabled(WinWindowFromID(dialog, IDC_FIND_NEXT)) ? ms : -1;
}

// The floor: memmem over each note's bytes in slot order until the match.
double timeMemmem(const std::vector<std::string>& texts, const char* needle)
{
    QElapsedTimer clock;
    clock.start();
    const size_t n = std::strlen(needle);
    const void* hit = nullptr;
    for (const std::string& t : texts)
        if ((hit = memmem(t.data(), t.size(), needle, n)))
            break;
    const double ms = clock.nsecsElapsed() / 1e6;
    return hit ? ms : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const BenchLook templateLook{QRect(0, 0, 160, 120), false, true, false};
    writeNotesFile("velko.not", templateLook, kNotes,
                   [](int i) { return BenchLook{QRect((i * 13) % 600, (i * 7) % 400, 160, 120), false, true, false}; },
                   noteText);

    g_hab = WinInitialize(0);
    WinCreateMsgQueue(g_hab, 0);
    g_profile = new AppProfile(g_settingItems, "velko.ini", 1);
    QElapsedTimer clock;
    clock.start();
    g_noteStore = new NoteStore("velko.not");
    runUntilIdle();
    const double startMs = clock.nsecsElapsed() / 1e6;
    if (g_noteStore->count != kNotes) {
        std::fprintf(stderr, "only %d notes loaded\n", g_noteStore->count);
        return 1;
    }

    std::vector<std::string> texts;
    for (Note* note : g_noteStore->slots) {
        ULONG length = 0;
        char* t = note->window->queryText(&length);
        texts.emplace_back(t ? std::string(t, length) : std::string());
        std::free(t);
    }

    struct Kind {
        const char* name;
        const char* find;
        USHORT caseSensitive;
        double first = 0;
        std::vector<double> steps, floor;
    };
    Kind kinds[] = {{"case-sensitive", kMatch, 1, 0, {}, {}}, {"case-insensitive", "windows", 0, 0, {}, {}}};
    bool failed = false;
    pmauto::onDialog([&](const pmauto::DialogSeen& d) {
        for (Kind& k : kinds) {
            WinSetWindowText(WinWindowFromID(d.hwnd, IDC_FIND_TEXT), k.find);
            WinSendDlgItemMsg(d.hwnd, IDC_FIND_REPLACE, BM_SETCHECK, MPFROMSHORT(0), nullptr);
            WinSendDlgItemMsg(d.hwnd, IDC_FIND_CASESENSITIVE, BM_SETCHECK, MPFROMSHORT(k.caseSensitive), nullptr);
            k.first = timeDoFirst(d.hwnd);
            runUntilIdle();
            for (int run = 0; run < runs; ++run) {
                k.floor.push_back(timeMemmem(texts, kMatch));
                k.steps.push_back(timeDoFirst(d.hwnd));
                runUntilIdle();
            }
            failed = failed || k.first < 0 || std::count(k.steps.begin(), k.steps.end(), -1.0)
                || std::count(k.floor.begin(), k.floor.end(), -1.0);
        }
        WinSendMsg(d.hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    g_noteStore->findDialog->run();
    pmauto::onDialog(nullptr);
    if (failed || kinds[0].steps.empty()) {
        std::fprintf(stderr, "the match was not found\n");
        return 1;
    }

    std::printf("%d notes of %d bytes, one match at the end of the last; median of %d runs; platform %s\n", kNotes,
                kTextBytes, runs, qEnvironmentVariable("QT_QPA_PLATFORM", "default").toUtf8().constData());
    std::printf("start until idle %.0f ms, peak memory %.0f MiB\n", startMs, peakMiB());
    std::printf("%-18s %14s %14s %14s %8s\n", "", "first (ms)", "Do first (ms)", "memmem (ms)", "ratio");
    for (const Kind& k : kinds) {
        const double s = median(k.steps), f = median(k.floor);
        std::printf("%-18s %14.2f %14.2f %14.2f %8.2f\n", k.name, k.first, s, f, f > 0 ? s / f : 0.0);
    }
    QDir::setCurrent(old);
    return 0;
}
