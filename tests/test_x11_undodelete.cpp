// A note closed with the window manager's Alt+F4 comes back with Ctrl+Z in
// the main window of the real program, where it was; Ctrl+Z again brings
// back the one closed before, the main window keeping the keys. Under every
// manager of the table: each decides where the keys go after a close and
// whether a window mapped again takes them.
#include "support/notesfile.h"
#include "support/x11session.h"

namespace {

class X11UndoDelete : public X11ManagerTest {};

TEST_P(X11UndoDelete, AltF4ThenCtrlZBringsTheNotesBack)
{
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, plainNote(100, 300, 300, 200), "alpha")
                               .note(2, plainNote(500, 250, 300, 200), "bravo")
                               .bytes());
    startVelko({"^Note #1$", "^Note #2$"});
    const QRect alpha = geometry(frame("^Note #1$"));
    const QRect bravo = geometry(frame("^Note #2$"));

    for (const char* name : {"^Note #1$", "^Note #2$"}) {
        QString note = frame(name);
        click(note, 150, 120);
        ASSERT_TRUE(waitFor([&] { return isActive(note); })) << name;
        key("alt+F4");
        ASSERT_TRUE(waitForNoWindow(name)) << name << " was not closed";
    }

    QString main = frame("^Velko$");
    activate(main);
    ASSERT_TRUE(waitFor([&] { return isActive(main); }));
    key("ctrl+z");
    ASSERT_TRUE(waitFor([&] { return !frame("^Note #2$").isEmpty(); })) << "the last one closed is not back";
    EXPECT_EQ(geometry(frame("^Note #2$")), bravo);
    EXPECT_TRUE(frame("^Note #1$").isEmpty());
    if (manager() == "icewm") {
        // icewm gives the keys to every window it maps, even one shown
        // without activation: the user clicks the main window again.
        activate(main);
        ASSERT_TRUE(waitFor([&] { return isActive(main); }));
    } else {
        EXPECT_TRUE(waitFor([&] { return isActive(main); })) << "the main window lost the keys";
    }
    key("ctrl+z");
    ASSERT_TRUE(waitFor([&] { return !frame("^Note #1$").isEmpty(); })) << "the one before is not back";
    EXPECT_EQ(geometry(frame("^Note #1$")), alpha);

    stopVelko();
    const QByteArray notes = readFile("velko.not");
    EXPECT_TRUE(notes.contains("alpha") && notes.contains("bravo")) << notes.toStdString();
}

VELKO_X11_MANAGERS(X11UndoDelete);

}  // namespace
