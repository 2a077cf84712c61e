/*
 * Writes notes files field by field, low byte first, and reads them back into structs. The builder
 * only appends, so the order of calls is the layout: signature, default appearance, then the
 * notes. Nothing checks that order, which lets a test use raw bytes or a false font length to make
 * a damaged file. Reading goes through one FieldReader, whose position and ok flag are shared by
 * all its reads, and ends at the first note that is not complete.
 */
#include "support/notesfile.h"

NotesFileBuilder& NotesFileBuilder::signature()
{
    // The explicit length counts 16 characters of text, CR, LF and 0x1A, 19 bytes in all;
    // readNotesFile tests and skips the same 19.
    bytes_.append("Velko notes file\r\n\x1A", 19);
    return *this;
}

NotesFileBuilder& NotesFileBuilder::u16(uint16_t v)
{
    // 0x1234 is stored as 34 12.
    bytes_.append(char(v & 0xFF)).append(char(v >> 8));
    return *this;
}

NotesFileBuilder& NotesFileBuilder::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes_.append(char((v >> (8 * i)) & 0xFF));
    return *this;
}

NotesFileBuilder& NotesFileBuilder::raw(const QByteArray& b)
{
    bytes_.append(b);
    return *this;
}

NotesFileBuilder& NotesFileBuilder::appearance(const AppearanceFields& a)
{
    // Field order and widths here must match FieldReader::appearance. Negative values wrap to
    // unsigned, so -1 is stored as FF FF FF FF and the reader's cast turns it back.
    u32(a.x).u32(a.y).u32(a.cx).u32(a.cy).u32(a.minimized);
    u16(a.xRestore).u16(a.yRestore).u16(a.cxRestore).u16(a.cyRestore);
    u32(a.titleBarHidden).u32(a.verticalScrollBar).u32(a.horizontalScrollBar).u32(a.wordWrap).u32(a.autoHide);
    u32(a.reservedFlag).u32(a.taskListEntry).u32(a.backgroundColor).u32(a.foregroundColor);
    // An override changes only the stored length; the font's own bytes still follow in full, so
    // the two can disagree.
    u16(a.fontLengthOverride >= 0 ? uint16_t(a.fontLengthOverride) : uint16_t(a.font.size()));
    bytes_.append(a.font.data(), int(a.font.size()));
    return *this;
}

NotesFileBuilder& NotesFileBuilder::note(uint16_t number, const AppearanceFields& a, const QByteArray& text)
{
    u16(number).appearance(a).u32(uint32_t(text.size()));
    bytes_.append(text);
    return *this;
}

AppearanceFields plainNote(int32_t x, int32_t y, int32_t cx, int32_t cy)
{
    AppearanceFields a;
    a.x = x;
    a.y = y;
    a.cx = cx;
    a.cy = cy;
    // The restore fields are 16 bits wide, so only values from -32768 to 32767 come through
    // unchanged.
    a.xRestore = int16_t(x);
    a.yRestore = int16_t(y);
    a.cxRestore = int16_t(cx);
    a.cyRestore = int16_t(cy);
    a.titleBarHidden = 0;
    a.wordWrap = 0;
    a.autoHide = 0;
    a.backgroundColor = 0x00FFFFEE;
    return a;
}

namespace {

// Reads little-endian fields from a byte array; ok turns false past its end.
struct FieldReader {
    const QByteArray& b;
    qsizetype at = 0;
    bool ok = true;
    uint32_t take(int n)
    {
        // A failed read leaves the position alone and returns 0. ok is never set back to true, so
        // a caller may read several fields and test it once afterwards.
        if (at + n > b.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        // Without the uint8_t cast a byte such as 0xEE could be sign-extended and overwrite the
        // higher bytes.
        for (int i = 0; i < n; ++i)
            v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
        at += n;
        return v;
    }
    AppearanceFields appearance()
    {
        AppearanceFields a;
        int32_t* longs[] = {&a.x, &a.y, &a.cx, &a.cy, &a.minimized};
        for (int32_t* f : longs)
            *f = int32_t(take(4));
        int16_t* shorts[] = {&a.xRestore, &a.yRestore, &a.cxRestore, &a.cyRestore};
        for (int16_t* f : shorts)
            *f = int16_t(take(2));
        int32_t* flags[] = {&a.titleBarHidden, &a.verticalScrollBar, &a.horizontalScrollBar, &a.wordWrap,
                            &a.autoHide, &a.reservedFlag, &a.taskListEntry};
        for (int32_t* f : flags)
            *f = int32_t(take(4));
        a.backgroundColor = take(4);
        a.foregroundColor = take(4);
        uint32_t n = take(2);
        // A font that runs past the end is not copied, yet the position still moves beyond the
        // data, so the next take() fails and clears ok.
        if (ok && at + n <= b.size())
            a.font.assign(b.constData() + at, n);
        at += n;
        return a;
    }
};

}  // namespace

std::vector<NoteRead> readNotesFile(const QByteArray& bytes)
{
    std::vector<NoteRead> notes;
    if (!bytes.startsWith(QByteArray("Velko notes file\r\n\x1A", 19)))
        return notes;
    FieldReader r{bytes, 19};
    // Read only to move past the default appearance, whose length varies with its font.
    r.appearance();
    while (r.ok && r.at < bytes.size()) {
        NoteRead n;
        n.number = uint16_t(r.take(2));
        n.look = r.appearance();
        uint32_t len = r.take(4);
        // A note cut short is dropped; the complete ones before it are still returned.
        if (!r.ok || r.at + len > bytes.size())
            break;
        n.text = bytes.mid(r.at, len);
        r.at += len;
        notes.push_back(n);
    }
    return notes;
}
