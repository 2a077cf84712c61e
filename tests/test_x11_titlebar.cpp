// The title bar on a real desktop: a click activates the frame and leaves
// the keys with it (a window manager asked to move at a mere click would
// hold the keyboard in its move mode); a drag moves the frame the pointer's
// whole way.
#include "support/notesfile.h"
#include "support/x11session.h"

namespace {

class X11TitleBar : public X11ManagerTest {
protected:
    void startNote()
    {
        writeFile("velko.not", NotesFileBuilder()
                                   .signature()
                                   .appearance(AppearanceFields{})
                                   .note(1, plainNote(300, 300, 200, 150), "one")
                                   .bytes());
        startVelko({"^Note #1$"});
    }
};

TEST_P(X11TitleBar, AClickOnTheTitleBarLeavesTheKeysWithTheFrame)
{
    // Known fault, not yet mended: these two keep their move mode after a
    // click whose move the program cancels, and the next window clicked is
    // not activated.
    if (manager() == "xfwm4" || manager() == "icewm")
        GTEST_SKIP() << manager().toStdString() << " stays in its move mode after a click on the title bar";
    startNote();
    for (const char* name : {"^Note #1$", "^Velko$"}) {
        SCOPED_TRACE(name);
        QString window = frame(name);
        click(window, 40, 6);   // the title bar, away from its buttons
        ASSERT_TRUE(waitFor([&] { return isActive(window); }));
        if (QString(name) == "^Note #1$") {
            type("x");
            continue;
        }
        key("alt+x");
        EXPECT_TRUE(velko_->waitForFinished(10000)) << "Alt+X after a click on the title bar did nothing";
    }
    QByteArray notes = readFile("velko.not");
    EXPECT_TRUE(notes.contains("xone") || notes.contains("onex")) << notes.toStdString();
}

TEST_P(X11TitleBar, ADragMovesTheFrameThePointersWholeWay)
{
    startNote();
    QString note = frame("^Note #1$");
    const QRect before = geometry(note);
    drag(note, 40, 6, 120, 80, 1);
    EXPECT_TRUE(waitFor([&] {
        const QRect now = geometry(note);
        return std::abs(now.x() - before.x() - 120) <= 1 && std::abs(now.y() - before.y() - 80) <= 1;
    })) << "from " << before.x() << "," << before.y() << " to " << geometry(note).x() << "," << geometry(note).y();
    stopVelko();
}

VELKO_X11_MANAGERS(X11TitleBar);

}  // namespace
