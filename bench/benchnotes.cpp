// Notes files and figures of the process for the benchmarks.
#include "benchnotes.h"

#include "platform/automation/automation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <cstdint>
#include <sys/resource.h>

namespace {

// Low byte first whatever the host's own order: 0x00FFFFDD is appended as DD FF FF 00.
void put32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

void put16(QByteArray& b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }

// Yields a fixed 66 bytes: 20 for the first five values, 8 for the rectangle again in 16 bits, 36
// for nine more values and 2 at the end.
QByteArray appearance(const BenchLook& l)
{
    const QRect& r = l.rect;
    QByteArray b;
    // PM's y grows upward; the floor uses the same figures from the top.
    for (uint32_t v : {uint32_t(r.x()), uint32_t(r.y()), uint32_t(r.width()), uint32_t(r.height()), 0u})
        put32(b, v);
    for (int v : {r.x(), r.y(), r.width(), r.height()})
        put16(b, uint16_t(v));
    for (uint32_t v : {uint32_t(l.titleHidden), uint32_t(l.vscroll), 0u, uint32_t(l.wrap), 0u, 0u, 0u, 0x00FFFFDDu, 0u})
        put32(b, v);
    put16(b, 0);
    return b;
}

}  // namespace

void writeNotesFile(const QString& path, const BenchLook& templateLook, int count,
                    const std::function<BenchLook(int)>& look, const std::function<QByteArray(int)>& text)
{
    // The explicit length of 19 counts 16 letters and spaces, CR, LF and 0x1A, and leaves out the
    // literal's terminator.
    QByteArray f("Velko notes file\r\n\x1A", 19);
    f += appearance(templateLook);
    // Each record is a 2-byte number, the 66-byte look, a 4-byte text length and the text, so a
    // note of 10 bytes takes 82.
    for (int i = 0; i < count; ++i) {
        put16(f, uint16_t(i));
        f += appearance(look(i));
        QByteArray t = text(i);
        put32(f, uint32_t(t.size()));
        f += t;
    }
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(f);
}

double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in KiB.
    return u.ru_maxrss / 1024.0;
}

void runUntilIdle(bool pm)
{
    // Handling one event can post others, hence several rounds; the count is fixed at five, with
    // no test for idleness.
    for (int i = 0; i < 5; ++i) {
        if (pm)
            pmauto::pump();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
