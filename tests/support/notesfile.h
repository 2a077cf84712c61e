// Builds notes files byte by byte, as the file layout defines them.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

struct AppearanceFields {
    int32_t x = 0, y = 0, cx = 100, cy = 100, minimized = 0;
    int16_t xRestore = 0, yRestore = 0, cxRestore = 100, cyRestore = 100;
    int32_t titleBarHidden = 1, verticalScrollBar = 0, horizontalScrollBar = 0, wordWrap = 1, autoHide = 1,
            reservedFlag = 0, taskListEntry = 0;
    uint32_t backgroundColor = 0x00FFFFDD, foregroundColor = 0;
    std::string font;
    int fontLengthOverride = -1;    // writes this length instead of font's
};

class NotesFileBuilder {
public:
    NotesFileBuilder& signature();
    NotesFileBuilder& appearance(const AppearanceFields& a);
    NotesFileBuilder& note(uint16_t number, const AppearanceFields& a, const QByteArray& text);
    NotesFileBuilder& raw(const QByteArray& bytes);
    NotesFileBuilder& u16(uint16_t v);
    NotesFileBuilder& u32(uint32_t v);
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// A plain note: not minimized, title bar shown, no task-list entry.
AppearanceFields plainNote(int32_t x, int32_t y, int32_t cx, int32_t cy);

// A note read back from a notes file.
struct NoteRead {
    uint16_t number = 0;
    AppearanceFields look;
    QByteArray text;
};
// The notes of a notes file, in order; empty where it is not one. Reads the
// layout NotesFileBuilder writes (the default appearance is skipped).
std::vector<NoteRead> readNotesFile(const QByteArray& bytes);
