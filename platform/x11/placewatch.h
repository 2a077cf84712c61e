// Which top-level windows may have moved on the X server since their
// places were last read, learnt from the server's own notifications on a
// connection of the platform's own.
#pragma once

#include <vector>

class QWidget;

namespace pmnative {

class PlaceWatch {
public:
    // The one watch of the program's X connection; nothing where the
    // program does not run on X.
    static PlaceWatch* instance();

    // Before the places of these windows are read: every window is watched
    // from now on, and what the server has done so far is taken in.
    void beforeRead(const std::vector<QWidget*>& windows);
    // After they were read: each window answered is known to be where the
    // server said, until the server tells of a change.
    void read(const std::vector<QWidget*>& answered);
    // For each window, whether its place may differ from what it was last
    // read as: true unless the watch can tell that nothing happened to it.
    std::vector<bool> mayHaveMoved(const std::vector<QWidget*>& windows);

    PlaceWatch(const PlaceWatch&) = delete;
    PlaceWatch& operator=(const PlaceWatch&) = delete;

private:
    PlaceWatch() = default;
    struct State;
    State* s_ = nullptr;
};

}  // namespace pmnative
