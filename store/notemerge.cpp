// The three-way merge of notes files: matching records, merging their parts,
// keeping both versions of a real conflict under a rule every side applies
// alike.
#include "store/notemerge.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

struct MergedNote {
    NoteImage note;
    int fromOurs = -1;
};

using Key = std::pair<USHORT, int>;   // number, and which record of that number

std::vector<std::pair<Key, int>> byKey(const NotesImage& image)
{
    std::vector<std::pair<Key, int>> keys;
    keys.reserve(image.notes.size());
    for (int i = 0; i < static_cast<int>(image.notes.size()); ++i)
        keys.push_back({{image.notes[size_t(i)].number, 0}, i});
    // The k-th record of a number, in the order of the file.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].first.first == keys[i - 1].first.first)
            keys[i].first.second = keys[i - 1].first.second + 1;
    return keys;
}

// The three-way choice for one value: the side that changed it, or nothing
// when both changed it differently.
std::optional<std::string> pick(const std::string& base, const std::string& ours, const std::string& theirs)
{
    if (ours == theirs || theirs == base)
        return ours;
    if (ours == base)
        return theirs;
    return std::nullopt;
}

// Compares two notes' record bytes (number, appearance, text length, text)
// as recordBytes() would give them, without putting them together.
int compareRecords(const NoteImage& a, const NoteImage& b)
{
    auto lengthBytes = [](const NoteImage& n) {
        std::string l(4, '\0');
        const size_t v = n.text.size();
        for (int i = 0; i < 4; ++i)
            l[size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return l;
    };
    auto numberBytes = [](const NoteImage& n) {
        return std::string{static_cast<char>(n.number & 0xFF), static_cast<char>(n.number >> 8)};
    };
    const std::string na = numberBytes(a), nb = numberBytes(b), la = lengthBytes(a), lb = lengthBytes(b);
    const std::string_view sa[] = {na, a.appearance, la, a.text}, sb[] = {nb, b.appearance, lb, b.text};
    size_t ia = 0, ib = 0, oa = 0, ob = 0;
    for (;;) {
        while (ia < 4 && oa == sa[ia].size()) {
            ++ia;
            oa = 0;
        }
        while (ib < 4 && ob == sb[ib].size()) {
            ++ib;
            ob = 0;
        }
        if (ia == 4 || ib == 4)
            return ia == 4 ? (ib == 4 ? 0 : -1) : 1;
        const size_t n = std::min(sa[ia].size() - oa, sb[ib].size() - ob);
        const int c = std::memcmp(sa[ia].data() + oa, sb[ib].data() + ob, n);
        if (c != 0)
            return c < 0 ? -1 : 1;
        oa += n;
        ob += n;
    }
}

bool noteLess(const NoteImage& a, const NoteImage& b)
{
    if (a.number != b.number)
        return a.number < b.number;
    return compareRecords(a, b) < 0;
}

bool recordLess(const MergedNote& a, const MergedNote& b) { return noteLess(a.note, b.note); }

// Both sides' versions of one note, merged part by part. Where a part
// conflicts, `first` takes ours and `second` theirs; without a conflict
// only `first` is set.
struct NoteMerge {
    NoteImage first;
    std::optional<NoteImage> second;
};

NoteMerge mergeNote(const NoteImage& base, const NoteImage& ours, const NoteImage& theirs)
{
    // Which side each value comes from, decided before anything is copied.
    enum class From { ours, theirs, both };
    auto choose = [](const std::string& b, const std::string& o, const std::string& t) {
        if (o == t || t == b)
            return From::ours;
        return o == b ? From::theirs : From::both;
    };
    const From text = choose(base.text, ours.text, theirs.text);
    From parts[std::size(notesimage::kParts)];
    bool conflict = text == From::both;
    for (size_t i = 0; i < std::size(notesimage::kParts); ++i) {
        const notesimage::Part p = notesimage::kParts[i];
        parts[i] = choose(notesimage::part(base.appearance, p), notesimage::part(ours.appearance, p),
                          notesimage::part(theirs.appearance, p));
        conflict = conflict || parts[i] == From::both;
    }
    // first: ours where both changed a value; second: theirs there.
    auto build = [&](bool second) {
        NoteImage n;
        n.number = ours.number;
        n.text = (text == From::theirs || (second && text == From::both)) ? theirs.text : ours.text;
        n.appearance = ours.appearance;
        for (size_t i = 0; i < std::size(notesimage::kParts); ++i)
            if (parts[i] == From::theirs || (second && parts[i] == From::both))
                n.appearance = notesimage::withPart(n.appearance, notesimage::kParts[i], theirs.appearance);
        return n;
    };
    NoteMerge out{build(false), std::nullopt};
    if (conflict)
        out.second = build(true);
    return out;
}

// The template for new notes: part by part; where both sides changed a
// part, the value whose bytes sort lower, as every side chooses it.
std::string mergeTemplate(const std::string& base, const std::string& ours, const std::string& theirs)
{
    std::string out = ours;
    for (notesimage::Part p : notesimage::kParts) {
        const std::string b = notesimage::part(base, p), o = notesimage::part(ours, p),
                          t = notesimage::part(theirs, p);
        const std::string chosen = pick(b, o, t).value_or(std::min(o, t));
        out = notesimage::withPart(out, p, chosen == o ? ours : theirs);
    }
    return out;
}

}  // namespace

namespace notemerge {

bool sameNotes(const NotesImage& a, const NotesImage& b)
{
    if (a.defaultAppearance != b.defaultAppearance || a.notes.size() != b.notes.size())
        return false;
    std::vector<const NoteImage*> sa, sb;
    for (const NoteImage& n : a.notes)
        sa.push_back(&n);
    for (const NoteImage& n : b.notes)
        sb.push_back(&n);
    auto less = [](const NoteImage* x, const NoteImage* y) { return noteLess(*x, *y); };
    std::sort(sa.begin(), sa.end(), less);
    std::sort(sb.begin(), sb.end(), less);
    for (size_t i = 0; i < sa.size(); ++i)
        if (!(*sa[i] == *sb[i]))
            return false;
    return true;
}

MergeOutcome merge(const NotesImage& base, const NotesImage& ours, const NotesImage& theirs, size_t maxNotes)
{
    MergeOutcome out;
    // Every record of the three versions by its key, so that one walk meets
    // each key's versions together.
    struct Entry {
        Key key;
        int side;   // 0 base, 1 ours, 2 theirs
        int index;
        bool operator<(const Entry& o) const { return key != o.key ? key < o.key : side < o.side; }
    };
    std::vector<Entry> entries;
    entries.reserve(base.notes.size() + ours.notes.size() + theirs.notes.size());
    const NotesImage* sides[] = {&base, &ours, &theirs};
    for (int side = 0; side < 3; ++side)
        for (const auto& [k, i] : byKey(*sides[side]))
            entries.push_back({k, side, i});
    std::sort(entries.begin(), entries.end());

    // Notes that keep their number, and second versions that need a new one.
    std::vector<MergedNote> kept, renumbered;
    // Whether the merge gives anything but ours' own notes.
    bool changed = false;
    kept.reserve(ours.notes.size() + theirs.notes.size());
    for (size_t e = 0; e < entries.size();) {
        const NoteImage* found[3] = {nullptr, nullptr, nullptr};
        int oursIndex = -1;
        const Key k = entries[e].key;
        for (; e < entries.size() && entries[e].key == k; ++e) {
            found[entries[e].side] = &sides[entries[e].side]->notes[size_t(entries[e].index)];
            if (entries[e].side == 1)
                oursIndex = entries[e].index;
        }
        const NoteImage *bn = found[0], *on = found[1], *tn = found[2];
        const int fromOurs = oursIndex;
        if (!bn) {
            // New on one side or on both.
            if (on && tn && !(*on == *tn)) {
                const bool oursFirst = compareRecords(*on, *tn) < 0;
                kept.push_back({oursFirst ? *on : *tn, oursFirst ? fromOurs : -1});
                renumbered.push_back({oursFirst ? *tn : *on, oursFirst ? -1 : fromOurs});
                changed = true;
            } else if (on) {
                kept.push_back({*on, fromOurs});
            } else if (tn) {
                kept.push_back({*tn, -1});
                changed = true;
            }
            continue;
        }
        if (!on && !tn)
            continue;   // deleted on both sides
        if (!on) {
            // Deleted here: it stays deleted unless the other side changed it.
            if (!(*tn == *bn)) {
                kept.push_back({*tn, -1});
                changed = true;
            }
            continue;
        }
        if (!tn) {
            if (*on == *bn) {
                out.deleted.push_back(*on);
                changed = true;
            } else
                kept.push_back({*on, fromOurs});
            continue;
        }
        if (*on == *tn || *tn == *bn) {
            kept.push_back({*on, fromOurs});
            continue;
        }
        if (*on == *bn) {
            kept.push_back({*tn, fromOurs});
            changed = true;
            continue;
        }
        NoteMerge m = mergeNote(*bn, *on, *tn);
        if (!m.second) {
            kept.push_back({std::move(m.first), fromOurs});
            changed = true;
            continue;
        }
        // Both versions stay: which keeps the number does not depend on
        // which side is merging.
        const bool oursFirst = compareRecords(m.first, *m.second) < 0;
        kept.push_back({std::move(oursFirst ? m.first : *m.second), oursFirst ? fromOurs : -1});
        renumbered.push_back({std::move(oursFirst ? *m.second : m.first), oursFirst ? -1 : fromOurs});
        changed = true;
    }

    // New numbers: the lowest free in both versions and among the merged
    // notes, given in an order that does not depend on the side.
    std::set<USHORT> used;
    for (const NotesImage* side : {&ours, &theirs})
        for (const NoteImage& n : side->notes)
            used.insert(n.number);
    for (const MergedNote& m : kept)
        used.insert(m.note.number);
    std::sort(renumbered.begin(), renumbered.end(), recordLess);
    USHORT next = 1;
    for (MergedNote& m : renumbered) {
        while (next != 0 && used.count(next))
            ++next;
        const USHORT old = m.note.number;
        if (next != 0) {
            m.note.number = next;
            used.insert(next);
        }
        out.keptTwice.emplace_back(old, m.note.number);
        kept.push_back(std::move(m));
    }
    std::sort(kept.begin(), kept.end(), recordLess);
    // What does not fit goes to a copy; which notes those are does not
    // depend on the side either.
    if (kept.size() > maxNotes) {
        for (size_t i = maxNotes; i < kept.size(); ++i)
            out.overflow.push_back(std::move(kept[i].note));
        kept.resize(maxNotes);
    }
    out.merged.defaultAppearance = mergeTemplate(base.defaultAppearance, ours.defaultAppearance,
                                                 theirs.defaultAppearance);
    out.merged.notes.reserve(kept.size());
    out.fromOurs.reserve(kept.size());
    for (MergedNote& m : kept) {
        out.merged.notes.push_back(std::move(m.note));
        out.fromOurs.push_back(m.fromOurs);
    }
    out.oursUnchanged = !changed && out.overflow.empty() && out.merged.defaultAppearance == ours.defaultAppearance;
    return out;
}

}  // namespace notemerge
