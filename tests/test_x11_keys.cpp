// The keyboard on a real desktop: which window gets the keys after an
// activation or a rebuilt control, and the keys the menus show.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <string>
#include <tuple>

namespace {

class X11Keys : public X11Test {
protected:
    void startNotes(bool minimized)
    {
        AppearanceFields a = plainNote(300, 300, 300, 200);
        AppearanceFields b = plainNote(350, 250, 300, 200);
        a.minimized = b.minimized = minimized ? 1 : 0;
        startWithNotes({{a, "alpha"}, {b, "bravo"}});
    }
};

// The main window's list takes the keys as soon as the window is active.
TEST_F(X11Keys, TheListHasTheKeysOfAnActivatedMainWindow)
{
    startNotes(true);
    activate(frame("^Velko$"));
    ASSERT_TRUE(waitFor([&] { return isActive(frame("^Velko$")); }));
    key("Down");
    key("Return");   // the entry with the list cursor: note #2
    EXPECT_TRUE(waitFor([&] { return !frame("^Note #2$").isEmpty(); }));
    EXPECT_TRUE(frame("^Note #1$").isEmpty());
}

TEST_F(X11Keys, ANoteKeepsTheKeysWhenAScrollBarIsSwitched)
{
    startNotes(false);
    QString note = frame("^Note #2$");
    click(note, 150, 120);
    ASSERT_TRUE(waitFor([&] { return isActive(note); }));
    key("shift+F10");   // the note's pop-up menu, then "~Vertical scrollbar"
    key("v");
    ASSERT_TRUE(waitForMenus(0));
    ASSERT_TRUE(waitForSettled());
    ASSERT_TRUE(isActive(note));
    type("after");
    QByteArray notes = savedNotes();
    EXPECT_TRUE(notes.contains("afterbravo") || notes.contains("bravoafter")) << notes.toStdString();
}

// "E~xit\tALT+X" in both menus: the key ends the program, from a note and
// from the main window, and types nothing; nor does Alt with another letter;
// under every window manager of the table.
class X11ExitKey : public X11Keys, public ::testing::WithParamInterface<std::tuple<QString, const char*>> {
protected:
    XSession::Options sessionOptions() const override
    {
        XSession::Options o;
        o.manager = std::get<0>(GetParam());
        return o;
    }
};

TEST_P(X11ExitKey, EndsTheProgram)
{
    startNotes(false);
    QString window = frame(std::get<1>(GetParam()));
    click(window, 50, 100);
    ASSERT_TRUE(waitFor([&] { return isActive(window); }));
    key("alt+q");   // Alt with a letter is no character
    key("alt+x");
    ASSERT_TRUE(velko_->waitForFinished(10000)) << "Alt+X did not end the program";
    QByteArray notes = readFile("velko.not");
    EXPECT_TRUE(notes.contains("alpha") && notes.contains("bravo")) << notes.toStdString();
    for (const char* typed : {"x", "q"})
        EXPECT_FALSE(notes.contains(QByteArray(typed) + "bravo") || notes.contains("bravo" + QByteArray(typed)))
            << typed;
}

INSTANTIATE_TEST_SUITE_P(NoteAndMainWindow, X11ExitKey,
                         ::testing::Combine(::testing::ValuesIn(XSession::windowManagers()),
                                            ::testing::Values("^Note #2$", "^Velko$")),
                         [](const auto& info) {
                             return std::get<0>(info.param).toStdString()
                                 + (std::get<1>(info.param) == std::string("^Velko$") ? "_MainWindow" : "_Note");
                         });

}  // namespace
