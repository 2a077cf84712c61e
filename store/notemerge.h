// Three-way merge of two versions of the notes file against the version
// both came from, note by note and part by part. Every machine that merges
// the same three versions gets the same notes, whichever side it is on.
#pragma once

#include "store/notesimage.h"

#include <cstddef>
#include <vector>

struct MergeOutcome {
    NotesImage merged;              // in canonical order: by number, then bytes
    // For each merged note, the note of `ours` it continues (an index into
    // ours.notes), or -1 for a note that only the other version has or a
    // second version of a note.
    std::vector<int> fromOurs;
    // Numbers of notes that both sides changed in the same part and that are
    // now kept twice: the number the first version keeps and the one the
    // second was given.
    std::vector<std::pair<USHORT, USHORT>> keptTwice;
    // Notes the other side deleted and this side had left unchanged.
    std::vector<NoteImage> deleted;
    // Notes beyond the store's size, which the merged file cannot hold.
    std::vector<NoteImage> overflow;
    // The merge changes nothing that ours holds (the same notes and template,
    // in any order).
    bool oursUnchanged = false;
};

namespace notemerge {

// The same notes and template, whatever the order of the records.
bool sameNotes(const NotesImage& a, const NotesImage& b);

// Merges `ours` and `theirs`, both descended from `base`. Notes are matched
// by number (the k-th record of a number with the k-th). A part that one
// side changed takes that side's value; where both changed the same part
// differently, both versions are kept: the one whose record bytes sort lower
// keeps the number, the other gets the lowest number free in both versions.
// A note deleted on one side stays deleted where the other left it
// unchanged, and comes back where the other changed it.
MergeOutcome merge(const NotesImage& base, const NotesImage& ours, const NotesImage& theirs, size_t maxNotes);

}  // namespace notemerge
