// Where windows are shown and what is saved of their places, on the real
// program under Xvfb: a stored rectangle out of the screens' reach is shown
// within it and saved as it was; what the user moves is saved.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QProcess>
#include <QSettings>

#include <climits>
#include <cstring>

namespace {

constexpr int screenCx = 1024, screenCy = 768;

// A stored note rectangle (PM: lower left, y up), where it is shown (X:
// top left, y down) and what the next save writes.
struct StoredCase {
    const char* what;
    int32_t x, y, cx, cy;
    QRect shown;
    int32_t savedX, savedY, savedCx, savedCy;
};

const StoredCase storedCases[] = {
    {"in reach", 300, 300, 200, 150, QRect(300, 318, 200, 150), 300, 300, 200, 150},
    {"partly off, 50 px shown", -150, 300, 200, 150, QRect(-150, 318, 200, 150), -150, 300, 200, 150},
    {"partly off, 24 px shown", 1000, 300, 200, 150, QRect(824, 318, 200, 150), 1000, 300, 200, 150},
    {"far right", 50000, 300, 200, 150, QRect(824, 318, 200, 150), 32767, 300, 200, 150},
    {"far left", -40000, 300, 200, 150, QRect(0, 318, 200, 150), -32768, 300, 200, 150},
    {"far up", 300, 40000, 200, 150, QRect(300, 0, 200, 150), 300, 32767, 200, 150},
    {"huge", 100, 100, INT_MAX, INT_MAX, QRect(0, 0, screenCx, screenCy), 100, 100, 32767, 32767},
    {"empty", 300, 300, 0, 0, QRect(300, 468, 48, 48), 300, 300, 0, 0},
    {"negative", 300, 300, -500, -500, QRect(300, 468, 48, 48), 300, 300, 0, 0},
};

QString noteTitle(int i) { return QString("^Note #%1$").arg(i + 1); }

// The main window's saved block with the rectangle given (PM coordinates).
QByteArray mainWindowBlock(int32_t x, int32_t y, int32_t cx, int32_t cy)
{
    QByteArray wd(88, '\0');
    auto put32 = [&](int at, int32_t v) { std::memcpy(wd.data() + at, &v, 4); };
    auto put16 = [&](int at, int16_t v) { std::memcpy(wd.data() + at, &v, 2); };
    put32(0, 0x0001 | 0x0002 | 0x0008);     // SWP_SIZE | SWP_MOVE | SWP_SHOW
    put32(4, cy);
    put32(8, cx);
    put32(12, y);
    put32(16, x);
    put16(36, int16_t(x));
    put16(38, int16_t(y));
    put16(40, int16_t(cx));
    put16(42, int16_t(cy));
    return wd;
}

int32_t savedLong(const QByteArray& wd, int at)
{
    int32_t v = 0;
    std::memcpy(&v, wd.constData() + at, 4);
    return v;
}

using X11Reach = X11Test;

TEST_F(X11Reach, StoredRectanglesOutOfReachAreShownWithinItAndSavedAsTheyWere)
{
    NotesFileBuilder b;
    b.signature().appearance(AppearanceFields{});
    int n = int(std::size(storedCases));
    for (int i = 0; i < n; ++i) {
        const StoredCase& c = storedCases[i];
        b.note(uint16_t(i + 1), plainNote(c.x, c.y, c.cx, c.cy), c.what);
    }
    writeFile("velko.not", b.bytes());
    {
        QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
        ini.setValue("Profile/Version", "1");
        ini.setValue("Notelist/WD", mainWindowBlock(50000, 200, 300, 250));
    }
    QStringList titles;
    for (int i = 0; i < n; ++i)
        titles << noteTitle(i);
    startVelko(titles);

    for (int i = 0; i < n; ++i) {
        const StoredCase& c = storedCases[i];
        SCOPED_TRACE(c.what);
        QString w = frame(noteTitle(i));
        ASSERT_FALSE(w.isEmpty());
        EXPECT_TRUE(waitFor([&] { return geometry(w) == c.shown; }, 5000))
            << geometry(w).x() << "," << geometry(w).y() << " " << geometry(w).width() << "x"
            << geometry(w).height();
    }
    QString main = frame("^Velko$");
    EXPECT_TRUE(waitFor([&] { return geometry(main) == QRect(screenCx - 300, 318, 300, 250); }, 5000))
        << geometry(main).x() << "," << geometry(main).y();

    stopVelko();
    std::vector<NoteRead> saved = readNotesFile(readFile("velko.not"));
    ASSERT_EQ(int(saved.size()), n);
    for (int i = 0; i < n; ++i) {
        const StoredCase& c = storedCases[i];
        SCOPED_TRACE(c.what);
        const AppearanceFields& a = saved[i].look;
        EXPECT_EQ(a.x, c.savedX);
        EXPECT_EQ(a.y, c.savedY);
        EXPECT_EQ(a.cx, c.savedCx);
        EXPECT_EQ(a.cy, c.savedCy);
    }
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    QByteArray wd = ini.value("Notelist/WD").toByteArray();
    ASSERT_EQ(wd.size(), 88);
    EXPECT_EQ(savedLong(wd, 16), 32767) << "x of the main window";
    EXPECT_EQ(savedLong(wd, 12), 200) << "y of the main window";
}

// A minimized note whose restore rectangle lies far off the screen comes
// back within reach, and keeps that rectangle as its own.
TEST_F(X11Reach, AMinimizedNoteRestoresWithinReach)
{
    AppearanceFields hidden = plainNote(300, 300, 200, 150);
    hidden.minimized = 1;
    hidden.xRestore = -30000;
    hidden.yRestore = 100;
    writeFile("velko.not",
              NotesFileBuilder().signature().appearance(AppearanceFields{}).note(1, hidden, "restores within reach").bytes());
    startVelko({"^Note #1$"});
    QString ic = icon("^Note #1$");
    ASSERT_FALSE(ic.isEmpty());
    QRect g = geometry(ic);
    EXPECT_TRUE(QRect(0, 0, screenCx, screenCy).contains(g)) << g.x() << "," << g.y();
    // Enter on its entry in the main window brings it back.
    activate(frame("^Velko$"));
    ASSERT_TRUE(waitFor([&] { return isActive(frame("^Velko$")); }));
    key("Return");
    ASSERT_TRUE(waitFor([&] { return !frame("^Note #1$").isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return geometry(frame("^Note #1$")) == QRect(0, screenCy - 250, 200, 150); }))
        << geometry(frame("^Note #1$")).x() << "," << geometry(frame("^Note #1$")).y();
    stopVelko();
    std::vector<NoteRead> saved = readNotesFile(readFile("velko.not"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].look.x, -30000) << "the restored note keeps the place it restored to";
    EXPECT_EQ(saved[0].look.y, 100);
    EXPECT_EQ(saved[0].look.minimized, 0);
}

// The work area shrinks while a panel runs, as when a monitor goes, and
// comes back when it ends: the note is shown within the work area there is,
// and back at its own place once there is room again; the place it was
// given is what is saved.
TEST_F(X11Reach, ANoteFollowsTheWorkAreaAndComesBackWhenItGrowsAgain)
{
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, plainNote(300, 20, 200, 150), "low on the screen")
                               .bytes());
    startVelko({"^Note #1$"});
    QString note = frame("^Note #1$");
    const QRect own(300, screenCy - 170, 200, 150);
    ASSERT_TRUE(waitFor([&] { return geometry(note) == own; }));

    QProcess panel;
    panel.setProcessEnvironment(env_);
    panel.start("xev", {"-name", "velko-test-panel", "-geometry", "20x20+900+0"});
    ASSERT_TRUE(panel.waitForStarted(5000));
    QString id = waitForWindow("^(Event Tester|velko-test-panel)$");
    ASSERT_FALSE(id.isEmpty());
    run("xprop", {"-id", id, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT", "0, 0, 0, 300"});
    // The work area is the top 468 pixels: the note is shown at its foot.
    EXPECT_TRUE(waitFor([&] { return geometry(note) == QRect(300, 468 - 150, 200, 150); }))
        << geometry(note).x() << "," << geometry(note).y();

    panel.kill();
    panel.waitForFinished(5000);
    EXPECT_TRUE(waitFor([&] { return geometry(note) == own; })) << geometry(note).x() << "," << geometry(note).y();

    stopVelko();
    std::vector<NoteRead> saved = readNotesFile(readFile("velko.not"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].look.x, 300);
    EXPECT_EQ(saved[0].look.y, 20);
}

// What the user moves is saved, under every manager: a note shown within
// reach and then dragged by its title bar is saved where the user put it;
// the main window, left alone, keeps its stored place whatever the manager
// did with it.
class X11UserMoves : public X11ManagerTest {};

TEST_P(X11UserMoves, AreSavedAndTheManagersOwnPlacesAreNot)
{
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, plainNote(50000, 300, 200, 150), "far right")
                               .bytes());
    startVelko({"^Note #1$"});
    QString note = frame("^Note #1$");
    ASSERT_TRUE(waitFor([&] { return geometry(note).right() <= screenCx - 1 && geometry(note).x() >= 0; }))
        << geometry(note).x();
    QRect before = geometry(note);
    drag(note, 100, 12, -200, 80, 1);
    ASSERT_TRUE(waitFor([&] { return geometry(note).topLeft() == before.topLeft() + QPoint(-200, 80); }))
        << geometry(note).x() << "," << geometry(note).y();
    QRect after = geometry(note);
    stopVelko();

    std::vector<NoteRead> saved = readNotesFile(readFile("velko.not"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].look.x, after.x());
    EXPECT_EQ(saved[0].look.y, screenCy - after.bottom() - 1);
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    QByteArray wd = ini.value("Notelist/WD").toByteArray();
    ASSERT_EQ(wd.size(), 88);
    EXPECT_EQ(savedLong(wd, 16), 1) << "x of the main window";
    EXPECT_EQ(savedLong(wd, 12), 1) << "y of the main window";
}

VELKO_X11_MANAGERS(X11UserMoves);

// Without a window manager nothing but the program and other clients places
// windows: a note another client moves is saved where it went, and one left
// alone where it was stored.
class X11NoManager : public X11Test {
protected:
    XSession::Options sessionOptions() const override
    {
        XSession::Options o;
        o.windowManager = false;
        return o;
    }
};

TEST_F(X11NoManager, ANoteAnotherClientMovesIsSavedWhereItWent)
{
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, plainNote(300, 300, 200, 150), "moved")
                               .note(2, plainNote(600, 200, 200, 150), "left alone")
                               .bytes());
    startVelko({"^Note #1$", "^Note #2$"});
    QString moved = frame("^Note #1$");
    ASSERT_TRUE(waitFor([&] { return geometry(moved) == QRect(300, 318, 200, 150); }))
        << geometry(moved).x() << "," << geometry(moved).y();
    // Past the moment in which a report is taken for a manager's placement.
    ASSERT_TRUE(holdsFor([&] { return geometry(moved) == QRect(300, 318, 200, 150); }, 1500));
    run("xdotool", {"windowmove", moved, "120", "90"});
    ASSERT_TRUE(waitFor([&] { return geometry(moved).topLeft() == QPoint(120, 90); }))
        << geometry(moved).x() << "," << geometry(moved).y();
    stopVelko();

    std::vector<NoteRead> saved = readNotesFile(readFile("velko.not"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].look.x, 120);
    EXPECT_EQ(saved[0].look.y, screenCy - (90 + 150));
    EXPECT_EQ(saved[1].look.x, 600);
    EXPECT_EQ(saved[1].look.y, 200);
}

}  // namespace
