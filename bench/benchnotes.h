// Notes files and figures of the process shared by the benchmarks.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>

// What the benchmarks vary in a note's appearance; the rest is as a new note has it.
struct BenchLook {
    QRect rect;   // PM's figures, y from the bottom
    bool titleHidden = false;
    bool vscroll = false;
    bool wrap = false;
};

// Writes a notes file: the template's look, then count notes numbered from
// 0, each with its look and text. Built in memory as the program reads it.
void writeNotesFile(const QString& path, const BenchLook& templateLook, int count,
                    const std::function<BenchLook(int)>& look, const std::function<QByteArray(int)>& text);

// The process's peak resident memory so far.
double peakMiB();

// Events until nothing is left to do: posted messages (the platform's too
// when pm), layouts, paints.
void runUntilIdle(bool pm = true);
