// Starting without a display, and the platform chosen in a Wayland session.
#include "support/tempdir.h"

#include "platform/x11/displaycheck.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

class DisplayTest : public TempDirTest {};

struct NoDisplayCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;   // set on top of a display-free environment
    const char* expected;                                      // part of the one line
};

// Runs the real program as a child process, because the exit code and the error output are what is
// tested.
TEST_F(DisplayTest, WithoutADisplayTheProgramSaysSoInOneLineAndFails)
{
    const NoDisplayCase cases[] = {
        {"nothing set", {}, "no display is set"},
        {"an X display nobody serves", {{"DISPLAY", ":4711"}, {"QT_QPA_PLATFORM", "xcb"}}, "\":4711\""},
        {"a Wayland session without XWayland",
         {{"WAYLAND_DISPLAY", "velko-test-wayland"}, {"XDG_SESSION_TYPE", "wayland"}},
         "XWayland is not running"},
    };
    for (const NoDisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing all four first keeps the desktop of the machine running the tests out of the
        // child; the case's own values are added afterwards.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
            env.remove(v);
        for (const auto& [k, v] : c.env)
            env.insert(k, v);
        QProcess p;
        p.setProcessEnvironment(env);
        // An empty directory of its own, so any file found there at the end was made by the
        // program.
        p.setWorkingDirectory(dir_.path());
        p.start(VELKO_PATH, {});
        // A program that started after all would keep running and fail here after 30 seconds.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);   // no abort, no core
        EXPECT_EQ(p.exitCode(), 1);
        QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.startsWith("Velko needs a graphical desktop")) << err.toStdString();
        EXPECT_TRUE(err.contains(c.expected)) << err.toStdString();
        // It stopped before touching the notes.
        EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
    }
}

// The function under test changes the environment of the test process itself, so the variables are
// saved before each test and put back afterwards.
class PlatformChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : names)
            saved_.push_back({v, qgetenv(v), qEnvironmentVariableIsSet(v)});
    }
    void TearDown() override
    {
        for (const auto& s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // A variable that the test sets must be listed here, or its value stays behind for later
    // tests.
    static constexpr const char* names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    struct Saved {
        const char* name;
        QByteArray value;
        // Tells a variable set to an empty value from one not set, which qgetenv alone does not.
        bool set;
    };
    std::vector<Saved> saved_;
};

TEST_F(PlatformChoiceTest, AWaylandSessionRunsOnXWaylandUnlessTheUserChoseAPlatform)
{
    struct Case {
        const char* waylandDisplay;
        const char* sessionType;
        const char* userChoice;   // nullptr: not set
        const char* expected;     // nullptr: still not set
    };
    // Either sign of a Wayland session is enough to choose xcb; a platform already set is kept,
    // and an X11 session is left alone.
    const Case cases[] = {
        {"wayland-0", nullptr, nullptr, "xcb"},
        {nullptr, "wayland", nullptr, "xcb"},
        {"wayland-0", "wayland", "wayland", "wayland"},
        {"wayland-0", "wayland", "offscreen", "offscreen"},
        {nullptr, "x11", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.waylandDisplay ? c.waylandDisplay : "-") + " " + (c.sessionType ? c.sessionType : "-")
                     + " " + (c.userChoice ? c.userChoice : "-"));
        // Null removes the variable instead of setting it empty. All three are set for each case,
        // because the "xcb" left by the first would otherwise look like the user's choice in the
        // second.
        auto set = [](const char* name, const char* value) { value ? qputenv(name, value) : qunsetenv(name); };
        set("WAYLAND_DISPLAY", c.waylandDisplay);
        set("XDG_SESSION_TYPE", c.sessionType);
        set("QT_QPA_PLATFORM", c.userChoice);
        pmx11::chooseXWaylandInWaylandSession();
        if (c.expected)
            EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.expected));
        else
            EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }
}

}  // namespace
