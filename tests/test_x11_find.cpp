// "~Find..." in the real program under a real X server and each window
// manager of the table, driven by the keyboard as a user does: the note with
// the match comes back from its icon above the other notes, with the match
// selected, while the Find dialog keeps the keys; an auto-hiding note shown
// this way hides again once the user turns to another window.
#include "support/notesfile.h"
#include "support/x11session.h"

namespace {

class X11FindTest : public X11ManagerTest {
protected:
    QString activeName() const { return run("xdotool", {"getactivewindow", "getwindowname"}); }
    // Whether the note's frame, as wide as given, is on the screen; a
    // minimized note shows only as its small icon of that name.
    bool frameShown(const QString& name, int width) const
    {
        QString f = frame(name);
        return !f.isEmpty() && geometry(f).width() == width;
    }
    // Where a window lies in the stacking order (higher is above), or -1.
    int stackIndex(const QString& window) const { return window.isEmpty() ? -1 : int(stacking().indexOf(window)); }

    // Opens the Find dialog from the main window's menu by the keyboard:
    // "~For selected", "~Find...".
    void openFind()
    {
        QString main = frame("^Velko$");
        activate(main);
        ASSERT_TRUE(waitFor([&] { return isActive(main); })) << activeName().toStdString();
        key("shift+F10");
        ASSERT_TRUE(waitForMenus());
        key("f");
        ASSERT_TRUE(waitForMenus(2));
        key("f");
        ASSERT_TRUE(waitFor([&] { return activeName() == "Find"; })) << activeName().toStdString();
    }

    // The colour of a pixel of the note's text, x and y from the top left
    // of its edit control (below the border and the title bar).
    long textPixel(const QString& note, int x, int y) const { return pixel(note, 4 + x, 4 + 22 + y); }
};

TEST_P(X11FindTest, DoFirstShowsTheNoteAboveTheOthersAndTheDialogKeepsTheKeys)
{
    // Note #1 auto-hides and starts as its icon; note #2 lies over part of
    // its place. Its text starts with blanks, what is searched for, so that
    // the selection shows as a plain area.
    AppearanceFields hidden = plainNote(300, 300, 240, 150);
    hidden.minimized = 1;
    hidden.autoHide = 1;
    AppearanceFields shown = plainNote(400, 260, 240, 150);
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, hidden, QByteArray(16, ' ') + "end")
                               .note(2, shown, "another note")
                               .bytes());
    startVelko({"^Note #1$", "^Note #2$"});
    // The main window starts over the row of icons; out of their way.
    run("xdotool", {"windowmove", "--sync", frame("^Velko$"), "800", "100"});
    ASSERT_FALSE(frameShown("^Note #1$", 240)) << "the note starts as its icon";
    openFind();
    QString find = frame("^Find$");
    type(QString(16, ' '));   // over the search text, which starts selected

    // Enter is "Do first".
    key("Return");
    ASSERT_TRUE(waitFor([&] { return frameShown("^Note #1$", 240); }));
    QString note = frame("^Note #1$");
    QString other = frame("^Note #2$");
    EXPECT_TRUE(waitFor([&] { return stackIndex(note) > stackIndex(other); }))
        << "the note with the match lies above the other notes";
    EXPECT_GT(stackIndex(find), stackIndex(note)) << "the dialog stays above the note";
    EXPECT_TRUE(holdsFor([&] { return isActive(find); }, 500)) << "the dialog keeps the keys, not " << activeName().toStdString();

    // The match is selected where the user sees it, though the note is not
    // active: its blanks look other than the empty text area below them.
    if (pixel(note, 10, 10) >= 0) {
        EXPECT_TRUE(waitFor([&] { return textPixel(note, 20, 10) != textPixel(note, 20, 100); }))
            << std::hex << textPixel(note, 20, 10) << ": no selection to be seen in the note";
    }

    // A second Enter is the dialog's again: the same match once more, and no
    // line break typed over it.
    key("Return");
    EXPECT_TRUE(holdsFor([&] { return isActive(find); }, 500)) << activeName().toStdString();

    // Turning to another window hides the auto-hiding note again. (Where
    // the keys go once its icon is shown is the icons' own matter.)
    click(other, 200, 130);   // where note #1 does not cover it
    EXPECT_TRUE(waitFor([&] { return !icon("^Note #1$").isEmpty() && frame("^Note #1$").isEmpty(); }))
        << "the auto-hiding note stays shown";

    stopVelko();
    QByteArray notes = readFile("velko.not");
    EXPECT_TRUE(notes.contains(QByteArray(16, ' ') + "end")) << notes.toStdString();
}

VELKO_X11_MANAGERS(X11FindTest);

}  // namespace
