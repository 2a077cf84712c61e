// "~Find..." in the real program under a real X server and window manager
// (Xvfb and openbox), driven by the keyboard as a user does: the found note
// comes back from its icon and becomes the active window. Skipped where
// they cannot run.
#include "support/notesfile.h"
#include "support/x11session.h"

namespace {

class X11FindTest : public X11Test {
protected:
    QString activeName() const { return run("xdotool", {"getactivewindow", "getwindowname"}); }
    // Whether the note's frame, as wide as given, is on the screen; a
    // minimized note shows only as its small icon of that name.
    bool frameShown(const QString& name, int width) const
    {
        QString f = frame(name);
        return !f.isEmpty() && geometry(f).width() == width;
    }
};

TEST_F(X11FindTest, DoFirstRestoresAndActivatesTheHiddenNoteWithTheMatch)
{
    AppearanceFields hidden = plainNote(300, 300, 200, 150);
    hidden.minimized = 1;
    AppearanceFields shown = plainNote(600, 300, 200, 150);
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, hidden, "the Windows note")
                               .note(2, shown, "another note")
                               .bytes());
    startVelko({"^Note #1$"});
    EXPECT_FALSE(frameShown("^Note #1$", 200)) << "the note starts as its icon";

    // The main window's menu from the keyboard: "~For selected", "~Find...".
    activate(frame("^Velko$"));
    ASSERT_TRUE(waitFor([&] { return activeName() == "Velko"; })) << activeName().toStdString();
    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    key("f");
    ASSERT_TRUE(waitForMenus(2));
    key("f");
    ASSERT_TRUE(waitFor([&] { return activeName() == "Find"; })) << activeName().toStdString();

    // Enter is "Do first": the default search text "Windows" is in note 1.
    key("Return");
    EXPECT_TRUE(waitFor([&] { return frameShown("^Note #1$", 200); }));
    EXPECT_TRUE(waitFor([&] { return activeName() == "Note #1"; })) << activeName().toStdString();

    stopVelko();
}

}  // namespace
