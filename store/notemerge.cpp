// The three-way merge of notes files: matching records, merging their parts,
// keeping both versions of a real conflict under a rule every side applies
// alike.
#include "store/notemerge.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

using Key = std::pair<USHORT, int>;   // number, and which record of that number

std::map<Key, int> byKey(const NotesImage& image)
{
    std::map<Key, int> keys;
    std::map<USHORT, int> seen;
    for (int i = 0; i < static_cast<int>(image.notes.size()); ++i) {
        const USHORT n = image.notes[i].number;
        keys[{n, seen[n]++}] = i;
    }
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

bool recordLess(const MergedNote& a, const MergedNote& b)
{
    if (a.note.number != b.note.number)
        return a.note.number < b.note.number;
    return a.note.recordBytes() < b.note.recordBytes();
}

std::vector<std::string> sortedRecords(const NotesImage& image)
{
    std::vector<std::string> records;
    records.reserve(image.notes.size());
    for (const NoteImage& n : image.notes)
        records.push_back(n.recordBytes());
    std::sort(records.begin(), records.end());
    return records;
}

// Both sides' versions of one note, merged part by part. Where a part
// conflicts, `first` takes ours and `second` theirs; without a conflict
// only `first` is set.
struct NoteMerge {
    NoteImage first;
    std::optional<NoteImage> second;
};

NoteMerge mergeNote(const NoteImage& base, const NoteImage& ours, const NoteImage& theirs)
{
    NoteMerge out{ours, std::nullopt};
    NoteImage other = ours;
    bool conflict = false;
    if (auto text = pick(base.text, ours.text, theirs.text)) {
        out.first.text = other.text = *text;
    } else {
        conflict = true;
        other.text = theirs.text;
    }
    for (notesimage::Part p : notesimage::kParts) {
        const std::string b = notesimage::part(base.appearance, p), o = notesimage::part(ours.appearance, p),
                          t = notesimage::part(theirs.appearance, p);
        if (auto chosen = pick(b, o, t)) {
            const std::string& from = *chosen == o ? ours.appearance : theirs.appearance;
            out.first.appearance = notesimage::withPart(out.first.appearance, p, from);
            other.appearance = notesimage::withPart(other.appearance, p, from);
        } else {
            conflict = true;
            other.appearance = notesimage::withPart(other.appearance, p, theirs.appearance);
        }
    }
    if (conflict)
        out.second = other;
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
    return a.defaultAppearance == b.defaultAppearance && a.notes.size() == b.notes.size()
        && sortedRecords(a) == sortedRecords(b);
}

MergeOutcome merge(const NotesImage& base, const NotesImage& ours, const NotesImage& theirs, size_t maxNotes)
{
    MergeOutcome out;
    const std::map<Key, int> b = byKey(base), o = byKey(ours), t = byKey(theirs);
    std::set<Key> keys;
    for (const auto* side : {&b, &o, &t})
        for (const auto& [k, i] : *side)
            keys.insert(k);

    // Notes that keep their number, and second versions that need a new one.
    std::vector<MergedNote> kept, renumbered;
    for (const Key& k : keys) {
        const auto bi = b.find(k), oi = o.find(k), ti = t.find(k);
        const NoteImage* bn = bi != b.end() ? &base.notes[bi->second] : nullptr;
        const NoteImage* on = oi != o.end() ? &ours.notes[oi->second] : nullptr;
        const NoteImage* tn = ti != t.end() ? &theirs.notes[ti->second] : nullptr;
        const int fromOurs = on ? oi->second : -1;
        if (!bn) {
            // New on one side or on both.
            if (on && tn && !(*on == *tn)) {
                const bool oursFirst = on->recordBytes() < tn->recordBytes();
                kept.push_back({oursFirst ? *on : *tn, oursFirst ? fromOurs : -1});
                renumbered.push_back({oursFirst ? *tn : *on, oursFirst ? -1 : fromOurs});
            } else if (on) {
                kept.push_back({*on, fromOurs});
            } else if (tn) {
                kept.push_back({*tn, -1});
            }
            continue;
        }
        if (!on && !tn)
            continue;   // deleted on both sides
        if (!on) {
            // Deleted here: it stays deleted unless the other side changed it.
            if (!(*tn == *bn))
                kept.push_back({*tn, -1});
            continue;
        }
        if (!tn) {
            if (*on == *bn)
                out.deleted.push_back(*on);
            else
                kept.push_back({*on, fromOurs});
            continue;
        }
        NoteMerge m = mergeNote(*bn, *on, *tn);
        if (!m.second) {
            kept.push_back({m.first, fromOurs});
            continue;
        }
        // Both versions stay: which keeps the number does not depend on
        // which side is merging.
        const bool oursFirst = m.first.recordBytes() < m.second->recordBytes();
        kept.push_back({oursFirst ? m.first : *m.second, oursFirst ? fromOurs : -1});
        renumbered.push_back({oursFirst ? *m.second : m.first, oursFirst ? -1 : fromOurs});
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
            out.overflow.push_back(kept[i].note);
        kept.resize(maxNotes);
    }
    out.merged.defaultAppearance = mergeTemplate(base.defaultAppearance, ours.defaultAppearance,
                                                 theirs.defaultAppearance);
    for (const MergedNote& m : kept)
        out.merged.notes.push_back(m.note);
    out.notes = std::move(kept);
    out.oursUnchanged = sameNotes(out.merged, ours);
    return out;
}

}  // namespace notemerge
