// Dialogs of the real program under a real X server and window manager:
// the keys the user presses reach the dialog that opened. Skipped where no
// X server and window manager can run.
#include "support/notesfile.h"
#include "support/x11session.h"

namespace {

using X11DialogTest = X11Test;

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
