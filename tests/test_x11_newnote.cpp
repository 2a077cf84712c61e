// "~New note" on a real desktop, under each window manager of the table: the
// new note becomes the active window, and what the user types next goes into
// it, whichever menu made it.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <tuple>

namespace {

class X11NewNote : public X11Test, public ::testing::WithParamInterface<std::tuple<QString, bool>> {
protected:
    XSession::Options sessionOptions() const override
    {
        XSession::Options o;
        o.manager = std::get<0>(GetParam());
        return o;
    }
    bool fromMainWindow() const { return std::get<1>(GetParam()); }

    // The program's mapped windows that are not menus.
    QStringList programWindows() const
    {
        QStringList out;
        QString pid = QString::number(velko_->processId());
        for (const QString& w : run("xdotool", {"search", "--onlyvisible", "--pid", pid}).split('\n', Qt::SkipEmptyParts))
            if (!run("xwininfo", {"-id", w}).contains("Override Redirect State: yes"))
                out << w;
        return out;
    }
};

TEST_P(X11NewNote, TakesTheKeys)
{
    // New notes come up at the template's place, away from the others.
    AppearanceFields pattern = plainNote(500, 300, 200, 150);
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(pattern)
                               .note(1, plainNote(100, 300, 300, 200), "alpha")
                               .bytes());
    startVelko({"^Note #1$"});
    QString main = frame("^Velko$");
    run("xdotool", {"windowmove", "--sync", main, "800", "100"});
    QString old = fromMainWindow() ? main : frame("^Note #1$");
    click(old, 50, 100);
    ASSERT_TRUE(waitFor([&] { return isActive(old); }));
    QStringList before = programWindows();

    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    key("n");   // "~New note"
    ASSERT_TRUE(waitForMenus(0));
    QString fresh;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& w : programWindows())
            if (!before.contains(w))
                fresh = w;
        return !fresh.isEmpty();
    })) << "no new note";
    EXPECT_TRUE(waitFor([&] { return isActive(fresh); })) << "the new note is not the active window";
    type("typed");

    stopVelko();
    QByteArray notes = readFile("velko.not");
    EXPECT_TRUE(notes.contains("typed")) << notes.toStdString();
    EXPECT_FALSE(notes.contains("typedalpha") || notes.contains("alphatyped")) << "typed into the old note";
}

INSTANTIATE_TEST_SUITE_P(NoteAndMainMenu, X11NewNote,
                         ::testing::Combine(::testing::ValuesIn(XSession::windowManagers()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::get<0>(info.param).toStdString()
                                 + (std::get<1>(info.param) ? "_MainMenu" : "_NoteMenu");
                         });

}  // namespace
