// Notes and the main window on a real desktop: what the window manager's
// own requests do to them, where icons lie, and where the main window
// comes back.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QElapsedTimer>
#include <QSettings>

#include <cstring>

namespace {

using X11Desktop = X11Test;

// A note the window manager minimized is a hidden note like any other: the
// keys of the main window that bring a note back bring it back.
class X11WindowManagerMinimize : public X11Desktop, public ::testing::WithParamInterface<QStringList> {};

TEST_P(X11WindowManagerMinimize, MakesTheNotesIconAndTheMainWindowBringsItBack)
{
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, plainNote(300, 300, 300, 200), "alpha")
                               .bytes());
    startVelko({"^Note #1$"});
    QString note = frame("^Note #1$");
    run("xdotool", {"windowminimize", "--sync", note});
    ASSERT_TRUE(waitFor([&] { return !icon("^Note #1$").isEmpty() && frame("^Note #1$").isEmpty(); }))
        << "no icon for a note the window manager minimized";

    activate(frame("^Velko$"));
    ASSERT_TRUE(waitFor([&] { return isActive(frame("^Velko$")); }));
    for (const QString& k : GetParam())
        key(k);
    ASSERT_TRUE(waitFor([&] { return !frame("^Note #1$").isEmpty(); }));
    note = frame("^Note #1$");
    EXPECT_TRUE(run("xprop", {"-id", note, "WM_STATE"}).contains("Normal")) << "not iconic";
    EXPECT_TRUE(waitFor([&] { return isActive(note); }));
    EXPECT_TRUE(waitFor([&] { return icon("^Note #1$").isEmpty(); }));
}

INSTANTIATE_TEST_SUITE_P(
    EnterShowAndHidden, X11WindowManagerMinimize,
    ::testing::Values(QStringList{"Return"},                                  // Enter on its entry
                      QStringList{"space", "shift+F10", "f", "o"},            // "Sh~ow" for the selected entry
                      QStringList{"shift+F10", "s", "h", "shift+F10", "f", "o"}));   // "~Hidden", then "Sh~ow"

TEST_F(X11Desktop, IconsLieBelowNormalWindows)
{
    AppearanceFields a = plainNote(300, 300, 300, 200);
    a.minimized = 1;
    writeFile("velko.not",
              NotesFileBuilder().signature().appearance(AppearanceFields{}).note(1, a, "alpha").bytes());
    startVelko({"^Note #1$"});
    QString main = frame("^Velko$");
    ASSERT_TRUE(waitFor([&] { return !icon("^Note #1$").isEmpty(); }));
    QString ic = icon("^Note #1$");
    // The main window moved over the icon; the icon stays under it.
    QRect g = geometry(ic);
    run("xdotool", {"windowmove", "--sync", main, QString::number(g.x()), QString::number(g.y() - 20)});
    EXPECT_TRUE(waitFor([&] { return geometry(main).intersects(geometry(ic)); }));
    auto below = [&] {
        QStringList order = stacking();
        return order.indexOf(ic) >= 0 && order.indexOf(ic) < order.indexOf(main);
    };
    EXPECT_TRUE(waitFor(below)) << stacking().join(' ').toStdString() << " icon " << ic.toStdString();
    activate(main);
    EXPECT_TRUE(below());
}

// The saved block of a maximized main window: the screen's rectangle, and the
// normal one in the restore words.
QByteArray maximizedBlock()
{
    QByteArray wd(88, '\0');
    auto put32 = [&](int at, uint32_t v) { std::memcpy(wd.data() + at, &v, 4); };
    auto put16 = [&](int at, int16_t v) { std::memcpy(wd.data() + at, &v, 2); };
    put32(0, 0x0800 | 0x0001 | 0x0002 | 0x0008);   // SWP_MAXIMIZE | SWP_SIZE | SWP_MOVE | SWP_SHOW
    put32(4, 768);                                  // cy, cx, y, x
    put32(8, 1024);
    put32(12, 0);
    put32(16, 0);
    put16(36, 50);                                  // xRestore, yRestore, cxRestore, cyRestore
    put16(38, 60);
    put16(40, 300);
    put16(42, 250);
    return wd;
}

TEST_F(X11Desktop, AMainWindowSavedMaximizedComesBackAtItsNormalRectangle)
{
    {
        QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
        ini.setValue("Profile/Version", "1");
        ini.setValue("Notelist/WD", maximizedBlock());
    }
    startVelko();
    // PM's (50, 60) from the lower left: a 300 x 250 window at y = 768 - 60 - 250.
    QRect expected(50, 458, 300, 250);
    EXPECT_TRUE(waitFor([&] { return geometry(frame("^Velko$")) == expected; }))
        << geometry(frame("^Velko$")).x() << "," << geometry(frame("^Velko$")).y() << " "
        << geometry(frame("^Velko$")).width() << "x" << geometry(frame("^Velko$")).height();
    // The window manager may still be moving it as a user would never see:
    // the user closes a window that has come to rest.
    QElapsedTimer atRest;
    atRest.start();
    EXPECT_TRUE(waitFor([&] {
        if (geometry(frame("^Velko$")) != expected)
            atRest.restart();
        return atRest.elapsed() >= 300;
    }));
    stopVelko();
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    QByteArray wd = ini.value("Notelist/WD").toByteArray();
    ASSERT_EQ(wd.size(), 88);
    EXPECT_EQ(wd.mid(4, 16), QByteArray("\xFA\0\0\0\x2C\x01\0\0\x3C\0\0\0\x32\0\0\0", 16)) << "cy, cx, y and x";
}

}  // namespace
