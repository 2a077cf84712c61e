// The list box's own state, kept behind its handle: items, their selection
// and the cursor. The widget mirrors it and reports the user's changes to it.
#pragma once

#include "kernel/wincore.h"

#include <string>
#include <vector>

struct ListBoxItem {
    std::string text;   // the bytes as given
    MPARAM handle = nullptr;
    bool selected = false;
};

struct ListBoxState : ControlState {
    std::vector<ListBoxItem> items;
    LONG cursor = LIT_NONE;     // a list with items always has one

    bool valid(LONG index) const { return index >= 0 && index < static_cast<LONG>(items.size()); }
    // Where the cursor goes when the item at index is deleted, as PM moves
    // it: an item above it moves it up with its item; deleting the cursor's
    // own item leaves it on the item that took its place, or on the new last.
    void cursorAfterDelete(LONG index);
};

namespace pmlistbox {

// The state of a list box, or null for any other window.
ListBoxState* stateOf(HWND hwnd);

}  // namespace pmlistbox
