/*
 * Writes and reads the byte layout: a signature, then deletions back to back, each a time, a
 * record count and, for each record, a slot, a length and the record's bytes. The builder appends
 * to one buffer in call order, so signature() comes first if readDeletions is to accept the
 * result.
 */
#include "support/deletednotesfile.h"

namespace {

const QByteArray kSignature("Velko deleted notes\r\n\x1A", 22);

// Lowest byte first: put(out, 0x0102, 2) appends 02, then 01.
void put(QByteArray* out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->append(char((v >> (8 * i)) & 0xFF));
}

// Does not check the range; callers make sure that enough bytes are left. The uint8_t cast keeps a
// byte such as 0xFF from sign-extending into the higher ones.
uint64_t take(const QByteArray& in, qsizetype at, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint64_t(uint8_t(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

QByteArray noteRecord(uint16_t number, const AppearanceFields& a, const QByteArray& text)
{
    return NotesFileBuilder().note(number, a, text).bytes();
}

DeletedNotesFileBuilder& DeletedNotesFileBuilder::signature()
{
    bytes_.append(kSignature);
    return *this;
}

DeletedNotesFileBuilder& DeletedNotesFileBuilder::deletion(const DeletionBytes& d)
{
    put(&bytes_, uint64_t(d.time), 8);
    put(&bytes_, d.records.size(), 2);
    for (size_t i = 0; i < d.records.size(); ++i) {
        put(&bytes_, i < d.slots.size() ? d.slots[i] : 0xFFFFu, 2);
        put(&bytes_, uint64_t(d.records[i].size()), 4);
        bytes_.append(d.records[i]);
    }
    return *this;
}

DeletedNotesFileBuilder& DeletedNotesFileBuilder::raw(const QByteArray& b)
{
    bytes_.append(b);
    return *this;
}

std::vector<DeletionBytes> readDeletions(const QByteArray& file, bool* whole)
{
    std::vector<DeletionBytes> out;
    *whole = false;
    if (!file.startsWith(kSignature))
        return out;
    qsizetype at = kSignature.size();
    while (at < file.size()) {
        // Eight bytes of time and two of count; a shorter rest ends the read with *whole false and
        // the earlier deletions returned.
        if (file.size() - at < 10)
            return out;
        DeletionBytes d;
        d.time = int64_t(take(file, at, 8));
        uint64_t k = take(file, at + 8, 2);
        at += 10;
        for (uint64_t i = 0; i < k; ++i) {
            if (file.size() - at < 6)
                return out;
            d.slots.push_back(uint16_t(take(file, at, 2)));
            uint64_t size = take(file, at + 2, 4);
            at += 6;
            if (uint64_t(file.size() - at) < size)
                return out;
            d.records.push_back(file.mid(at, qsizetype(size)));
            at += qsizetype(size);
        }
        out.push_back(d);
    }
    *whole = true;
    return out;
}
