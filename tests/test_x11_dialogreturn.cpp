// Where the keys go when a dialog, a message box or the file dialog ends, on
// a real desktop and under every window manager of the table: back to the
// window that had them when it began, also a note without a task-list entry,
// which managers pass over when they choose a window to focus themselves.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QDir>

namespace {

const QString outputDialog = "^Print/output note\\(s\\)$";

class X11DialogReturn : public X11ManagerTest {
protected:
    // Note #1 "bravo", without a task-list entry, clicked into: it is active.
    void startNote()
    {
        writeFile("velko.not", NotesFileBuilder()
                                   .signature()
                                   .appearance(AppearanceFields{})
                                   .note(1, plainNote(300, 300, 300, 200), "bravo")
                                   .bytes());
        startVelko({"^Note #1$"});
        note_ = frame("^Note #1$");
        click(note_, 150, 120);
        ASSERT_TRUE(waitFor([&] { return isActive(note_); }));
    }

    // "~Dialog..." of the note menu's "~Print" cascade, from the keyboard:
    // the menu opens on "~Titlebar", six items above the cascade. The
    // pointer goes out of the menu's way first, so that it highlights none.
    QString openOutputDialog()
    {
        run("xdotool", {"mousemove", "1010", "10"});
        key("shift+F10");
        EXPECT_TRUE(waitForMenus());
        for (int i = 0; i < 6; ++i)
            key("Down");
        key("Right");
        EXPECT_TRUE(waitForMenus(2));
        key("d");
        QString dialog = waitForWindow(outputDialog);
        EXPECT_TRUE(waitFor([&] { return isActive(dialog); })) << "the output dialog is not active";
        return dialog;
    }

    // Typing now goes into the note, as the saved notes show.
    void expectTheNoteTakesTheKeys()
    {
        EXPECT_TRUE(waitFor([&] { return isActive(note_); }))
            << "active: " << run("xdotool", {"getactivewindow", "getwindowname"}).toStdString();
        type("typed");
        stopVelko();
        QByteArray notes = readFile("velko.not");
        EXPECT_TRUE(notes.contains("typedbravo") || notes.contains("bravotyped")) << notes.toStdString();
    }

    QString note_;
};

TEST_P(X11DialogReturn, TheNoteHasTheKeysAfterItsOutputDialog)
{
    startNote();
    QString dialog = openOutputDialog();
    ASSERT_FALSE(dialog.isEmpty());
    key("Escape");
    ASSERT_TRUE(waitForNoWindow(outputDialog));
    expectTheNoteTakesTheKeys();
}

// "~Quick" prints to velko.txt, which here is a directory: a "FILE ERROR"
// box owned by the note.
TEST_P(X11DialogReturn, TheNoteHasTheKeysAfterAMessageBox)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("velko.txt"));
    startNote();
    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    key("p");
    QString box = waitForWindow("^FILE ERROR$");
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(waitFor([&] { return isActive(box); }));
    key("Escape");
    ASSERT_TRUE(waitForNoWindow("^FILE ERROR$"));
    expectTheNoteTakesTheKeys();
}

// The file dialog of "Find..." (the name field, then the button): when it is
// cancelled, the output dialog has the keys again, and Escape closes it.
TEST_P(X11DialogReturn, TheOutputDialogHasTheKeysAfterItsFileDialog)
{
    startNote();
    QString dialog = openOutputDialog();
    ASSERT_FALSE(dialog.isEmpty());
    key("Tab");
    key("Tab");
    key("Return");
    QString files = waitForWindow("^Select output file$");
    ASSERT_FALSE(files.isEmpty());
    EXPECT_TRUE(waitFor([&] { return isActive(files); }));
    key("Escape");
    ASSERT_TRUE(waitForNoWindow("^Select output file$"));
    EXPECT_TRUE(waitFor([&] { return isActive(dialog); }))
        << "active: " << run("xdotool", {"getactivewindow", "getwindowname"}).toStdString();
    key("Escape");
    ASSERT_TRUE(waitForNoWindow(outputDialog));
    expectTheNoteTakesTheKeys();
}

VELKO_X11_MANAGERS(X11DialogReturn);

}  // namespace
