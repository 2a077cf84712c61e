// Runs the program's start-up in a temporary directory, the way main does,
// and gives tests the user's view of it.
#pragma once

#include "support/tempdir.h"

#include "platform/pmtypes.h"

#include <string>
#include <vector>

class Note;
class NoteStore;
class NoteListWindow;

class VelkoAppTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void start();                           // profile, store, windows
    void exitApp();                         // "Exit" from the main menu, then shutdown
    void shutdown();                        // what main does after the loop
    void restart();                         // exitApp, then start again

    NoteStore* store() const;
    NoteListWindow* list() const;
    std::vector<std::string> listEntries() const;
    std::vector<std::string> boxTitles() const;
    std::string text(Note* note) const;
    void typeInto(Note* note, const std::string& text) const;
    // A note as "New note" makes it, at (x, 60), 200 x 150, with its title
    // bar shown and no word wrap, holding text as if loaded (unchanged).
    Note* placedNote(LONG x, const std::string& text, bool autoHide);
    static void pump();
    bool running_ = false;
};
