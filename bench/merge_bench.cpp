// The three-way merge of two versions of 512 notes of 4 KiB, beside reading
// the same file's records (no windows either way), in the same run.
//
//   build/bench/merge_bench [runs]     (default 20)
//
// Ours moved every 8th note, theirs edited the text of every 8th note (other
// ones) and deleted one and added one: the usual shape of a sync.
#include "benchnotes.h"

#include "store/notemerge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Whole sentences are added while they fit, then dots fill the rest, so the size is exactly 4096
// for any i here: for i = 7 the sentence has 53 bytes, 77 of them make 4081, and 15 dots follow.
QByteArray noteText(int i)
{
    QByteArray line = "Note " + QByteArray::number(i) + ": the quick brown fox jumps over the lazy dog. ";
    QByteArray t;
    while (t.size() + line.size() <= 4096)
        t += line;
    return t.leftJustified(4096, '.');
}

// Needs at least one value. An even count gives the upper middle one: of 20 runs, the 11th
// smallest.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A word that is not a number counts as 0 and so gives one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir dir;
    const QString path = dir.filePath("velko.not");
    BenchLook templ{QRect(10, 10, 200, 150)};
    writeNotesFile(path, templ, 512, [](int i) { return BenchLook{QRect(20 + i, 30, 240, 180), i % 2 == 0, true, true}; },
                   noteText);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();

    NotesImage base;
    std::string problem;
    if (!notesimage::parse(bytes.constData(), size_t(bytes.size()), &base, &problem)) {
        std::fprintf(stderr, "merge_bench: %s\n", problem.c_str());
        return 1;
    }
    NotesImage ours = base, theirs = base;
    // The neighbour at i + 1 is never itself a multiple of 8, so its rectangle is still the base
    // one.
    for (size_t i = 0; i < ours.notes.size(); i += 8)
        ours.notes[i].appearance = notesimage::withPart(ours.notes[i].appearance, notesimage::Part::rectangle,
                                                        ours.notes[(i + 1) % ours.notes.size()].appearance);
    // Starting at 4 keeps these notes apart from ours (4, 12, 20 against 0, 8, 16). This has to
    // come before the erase, which shifts the later indices down by one.
    for (size_t i = 4; i < theirs.notes.size(); i += 8)
        theirs.notes[i].text[0] = '#';
    theirs.notes.erase(theirs.notes.begin() + 3);
    NoteImage added = theirs.notes[0];
    added.number = 600;
    theirs.notes.push_back(added);

    std::vector<double> parseMs, mergeMs;
    // Printed at the end, so that the results of the timed calls are used.
    size_t sink = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // Declared inside the loop, so each parse fills an empty image.
        NotesImage read;
        notesimage::parse(bytes.constData(), size_t(bytes.size()), &read, &problem);
        parseMs.push_back(t.nsecsElapsed() / 1e6);
        sink += read.notes.size();
        t.restart();
        MergeOutcome m = notemerge::merge(base, ours, theirs, 512);
        mergeMs.push_back(t.nsecsElapsed() / 1e6);
        sink += m.merged.notes.size();
    }
    const double p = medianOf(parseMs), m = medianOf(mergeMs);
    std::printf("512 notes of 4 KiB (%lld bytes), median of %d runs (%zu)\n", static_cast<long long>(bytes.size()),
                runs, sink);
    std::printf("  reading the records: %8.2f ms\n", p);
    // The ratio divides the two medians; the goal is only printed and does not change the exit
    // status.
    std::printf("  three-way merge:     %8.2f ms   (%.2fx reading; goal at most 2x)\n", m, m / p);
    return 0;
}
