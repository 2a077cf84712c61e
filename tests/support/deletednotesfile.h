// Builds and reads files of deleted notes byte by byte, as their layout
// defines them, independently of the program's own reader.
#pragma once

#include "support/notesfile.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// One note record, exactly as the notes file holds it.
QByteArray noteRecord(uint16_t number, const AppearanceFields& a, const QByteArray& text);

struct DeletionBytes {
    int64_t time = 0;
    std::vector<QByteArray> records;
    std::vector<uint16_t> slots;    // one per record; missing ones are 0xFFFF (none)
};

class DeletedNotesFileBuilder {
public:
    DeletedNotesFileBuilder& signature();
    DeletedNotesFileBuilder& deletion(const DeletionBytes& d);
    DeletedNotesFileBuilder& raw(const QByteArray& bytes);
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The deletions of a whole file; *whole tells whether it ended cleanly.
std::vector<DeletionBytes> readDeletions(const QByteArray& file, bool* whole);
