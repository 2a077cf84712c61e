// Dialogs of the real program under a real X server and window manager:
// the keys the user presses reach the dialog that opened. Skipped where no
// X server and window manager can run.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QDir>
#include <QRegularExpression>

namespace {

using X11DialogTest = X11Test;

// Note #1 "bravo", without a task-list entry, active, and the pointer out of
// the way of its menu, which opens on "~Titlebar".
class X11NoteDialogs : public X11Test {
protected:
    void startNote()
    {
        writeFile("velko.not", NotesFileBuilder()
                                   .signature()
                                   .appearance(AppearanceFields{})
                                   .note(1, plainNote(300, 300, 300, 200), "bravo")
                                   .bytes());
        startVelko({"^Note #1$"});
        main_ = frame("^Velko$");
        note_ = frame("^Note #1$");
        click(note_, 150, 120);
        ASSERT_TRUE(waitFor([&] { return isActive(note_); }));
        run("xdotool", {"mousemove", "1010", "10"});
    }

    // "~Dialog..." of the "~Print" cascade, six items below "~Titlebar".
    QString openOutputDialog()
    {
        key("shift+F10");
        EXPECT_TRUE(waitForMenus());
        for (int i = 0; i < 6; ++i)
            key("Down");
        key("Right");
        EXPECT_TRUE(waitForMenus(2));
        key("d");
        QString dialog = waitForWindow("^Print/output note\\(s\\)$");
        EXPECT_TRUE(waitFor([&] { return isActive(dialog); }));
        return dialog;
    }

    // The window WM_TRANSIENT_FOR names, as xdotool numbers windows, or "".
    QString transientFor(const QString& window) const
    {
        QRegularExpressionMatch m = QRegularExpression("window id # (0x[0-9a-fA-F]+)")
                                        .match(property(window, "WM_TRANSIENT_FOR"));
        return m.hasMatch() ? QString::number(m.captured(1).toULongLong(nullptr, 16)) : QString();
    }

    void expectDialogOf(const QString& window, const QString& owner, const char* what) const
    {
        SCOPED_TRACE(what);
        ASSERT_FALSE(window.isEmpty());
        EXPECT_EQ(transientFor(window), owner);
        EXPECT_TRUE(property(window, "_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_DIALOG"))
            << property(window, "_NET_WM_WINDOW_TYPE").toStdString();
    }

    QString main_, note_;
};

// Each is a dialog to the window manager, transient for its owner's window;
// for the desktop-owned output and Find dialogs, the main window's, so that
// an auto-hiding note never takes them along.
TEST_F(X11NoteDialogs, DialogsAreTransientForTheirOwner)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("velko.txt"));   // "~Quick" then fails with a box
    startNote();

    QString output = openOutputDialog();
    expectDialogOf(output, main_, "output dialog");
    key("Tab");   // the name field, then "Find..."
    key("Tab");
    key("Return");
    QString files = waitForWindow("^Select output file$");
    expectDialogOf(files, output, "file dialog");
    key("Escape");
    ASSERT_TRUE(waitForNoWindow("^Select output file$"));
    ASSERT_TRUE(waitFor([&] { return isActive(output); }));
    key("Escape");
    ASSERT_TRUE(waitForNoWindow("^Print/output note\\(s\\)$"));

    // "Product ~information", ten items below "~Titlebar".
    ASSERT_TRUE(waitFor([&] { return isActive(note_); }));
    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    for (int i = 0; i < 10; ++i)
        key("Down");
    key("Return");
    QString about = waitForWindow("^About \"Velko\"$");
    expectDialogOf(about, note_, "product information");
    key("Escape");
    ASSERT_TRUE(waitForNoWindow("^About \"Velko\"$"));

    // A message box has the platform's dialog frame, not the manager's.
    ASSERT_TRUE(waitFor([&] { return isActive(note_); }));
    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    key("p");
    QString box = waitForWindow("^FILE ERROR$");
    expectDialogOf(box, note_, "message box");
    EXPECT_TRUE(property(box, "_NET_FRAME_EXTENTS").contains("= 0, 0, 0, 0"))
        << property(box, "_NET_FRAME_EXTENTS").toStdString();
    key("Escape");
    ASSERT_TRUE(waitForNoWindow("^FILE ERROR$"));

    // "~Find..." of the main menu's "~For selected". For a moment the
    // platform holds on to the activation it gave back to the note.
    ASSERT_TRUE(waitFor([&] {
        activate(main_);
        return isActive(main_);
    }));
    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    key("f");
    ASSERT_TRUE(waitForMenus(2));
    key("f");
    QString find = waitForWindow("^Find$");
    expectDialogOf(find, main_, "find dialog");
    key("Escape");
    EXPECT_TRUE(waitForNoWindow("^Find$"));
    stopVelko();
}

// Tab between two push buttons ("Output", then "Cancel") shows where the
// focus is, as a Qt dialog does: the dialog's image changes, and Shift+Tab
// brings the first image back.
TEST_F(X11NoteDialogs, TheFocusMovedByTabIsShown)
{
    startNote();
    QString output = openOutputDialog();
    ASSERT_FALSE(output.isEmpty());
    // "File", the name field, "Find...", "Device", the list, the headline
    // box: "Output" comes sixth.
    for (int i = 0; i < 6; ++i)
        key("Tab");
    if (image(output).isEmpty())
        GTEST_SKIP() << "no images can be read from the X server";
    ASSERT_TRUE(waitForStill([&] { return image(output); })) << "the dialog never held still";
    QByteArray onOutput = image(output);
    key("Tab");
    EXPECT_TRUE(waitFor([&] { return image(output) != onOutput; }, 3000)) << "the focus on \"Cancel\" shows nowhere";
    key("shift+Tab");
    EXPECT_TRUE(waitFor([&] { return image(output) == onOutput; }, 3000)) << "back on \"Output\", it looks as before";
    key("Escape");
    EXPECT_TRUE(waitForNoWindow("^Print/output note\\(s\\)$"));
    stopVelko();
}

TEST_F(X11DialogTest, ProductInformationAnswersTheKeyboard)
{
    startVelko();
    QString main = frame("^Velko$");
    for (const char* k : {"Return", "Escape"}) {
        SCOPED_TRACE(k);
        activate(main);
        // The list's menu from the keyboard, then "Product information".
        key("shift+F10");
        ASSERT_TRUE(waitForMenus());
        key("i");
        QString about = waitForWindow("^About \"Velko\"$");
        ASSERT_FALSE(about.isEmpty());
        EXPECT_EQ(activeWindow(), about);
        key(k);
        EXPECT_TRUE(waitForNoWindow("^About \"Velko\"$"));
    }
    stopVelko();
}

TEST_F(X11DialogTest, TheOutputDialogTakesTypedNamesTabAndEnter)
{
    writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{})
                               .note(1, plainNote(300, 300, 200, 150), "typed out").bytes());
    startVelko();
    QString main = frame("^Velko$");
    activate(main);
    // From the list's menu: "Select", "All"; then "For selected", "Print...".
    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    key("s");
    ASSERT_TRUE(waitForMenus(2));
    key("a");
    ASSERT_TRUE(waitForMenus(0));
    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    key("f");
    ASSERT_TRUE(waitForMenus(2));
    key("p");
    QString dialog = waitForWindow("^Print/output note\\(s\\)$");
    ASSERT_FALSE(dialog.isEmpty());
    // The name field comes first after "File"; its text is all selected, so
    // typing replaces it. Enter presses "Output".
    key("Tab");
    type("out.txt");
    key("Return");
    EXPECT_TRUE(waitForNoWindow("^Print/output note\\(s\\)$"));
    waitFor([&] { return !readFile("out.txt").isEmpty(); });
    EXPECT_EQ(readFile("out.txt"), QByteArray("--- Note #1 ---\r\ntyped out\r\n\r\n"));
    stopVelko();
}

}  // namespace
