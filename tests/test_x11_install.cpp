// `cmake --install` into a temporary prefix: the files a desktop needs, a
// desktop entry the desktop accepts, and a launcher that starts Velko in its
// data directory on a real X server.
#include "support/tempdir.h"
#include "support/xsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <csignal>
#include <cstring>

namespace {

// Runs the build's install step afresh for each test into a prefix under that test's temporary
// directory, then checks what arrived there. The tests that start the program take its path from
// the Exec line of the installed desktop entry, so that entry, launcher and program are tried as
// one chain. SetUp has to succeed first, since the path helpers build on the prefix it sets. Tests
// that need a display start their own X session and are skipped, not failed, when it gives a
// reason for not starting.
class InstallTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The blanks in the prefix put the quoting of the Exec line and of the launcher to the
        // test in every case.
        prefix_ = dir_.path() + "/prefix with space";
        QProcess install;
        install.start(CMAKE_COMMAND, {"--install", VELKO_BUILD_DIR, "--prefix", prefix_});
        // A fatal failure here keeps the test body from running against a half-made installation.
        ASSERT_TRUE(install.waitForFinished(60000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    }

    QString installed(const QString& relative) const { return prefix_ + "/" + relative; }

    // The Exec line of the installed entry's group, unquoted.
    QString entryExec(const QByteArray& group = "[Desktop Entry]") const
    {
        QFile f(installed("share/applications/velko.desktop"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Keys belong to the group header last seen, so an Exec line under another header is
        // passed over. Every double quote is dropped but arguments stay: Exec="/p/bin/velko"
        // --new-note comes back as /p/bin/velko --new-note.
        bool inGroup = false;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith('['))
                inGroup = line == group;
            else if (inGroup && line.startsWith("Exec="))
                return QString::fromUtf8(line.mid(5)).remove('"');
        }
        return {};
    }

    QString prefix_;
};

TEST_F(InstallTest, TheProgramTheLauncherTheEntryAndTheIconGoToTheirXdgPlaces)
{
    EXPECT_TRUE(QFileInfo(installed("libexec/velko/velko")).isExecutable());
    EXPECT_TRUE(QFileInfo(installed("bin/velko")).isExecutable());
    EXPECT_EQ(entryExec(), installed("bin/velko"));
    // The licence the product information box names goes with the program.
    QFile licence(installed("share/doc/velko/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().startsWith("MIT License"));

    QFile svg(installed("share/icons/hicolor/scalable/apps/velko.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QByteArray svgText = svg.readAll();
    EXPECT_TRUE(svgText.contains("viewBox=\"0 0 32 32\""));
    EXPECT_TRUE(svgText.contains("fill=\"#ffffa0\"")) << "the sheet's pale yellow";
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        QImage png(installed(QString("share/icons/hicolor/%1x%1/apps/velko.png").arg(size)));
        // An image that failed to load has size 0x0, so this stops the test before pixels outside
        // it are read.
        ASSERT_EQ(png.size(), QSize(size, size));
        EXPECT_EQ(png.pixelColor(0, 0).alpha(), 0) << "the corner is transparent, as in the resource";
        // The sheet's point (8, 22) of the 32-unit drawing is scaled with integer division: (4,
        // 11) at size 16, (5, 15) at size 22.
        EXPECT_EQ(png.pixelColor(size * 8 / 32, size * 22 / 32).rgb(), QColor(0xFF, 0xFF, 0xA0).rgb()) << "the sheet";
    }
}

// The entry's action "New note" goes through the launcher to the copy that
// runs in the data directory, which makes the note; the start that carried
// it ends.
TEST_F(InstallTest, TheNewNoteActionMakesANoteInTheRunningCopy)
{
    QFile f(installed("share/applications/velko.desktop"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray entry = f.readAll();
    EXPECT_TRUE(entry.contains("\nActions=new-note;\n"));
    EXPECT_TRUE(entry.contains("\n[Desktop Action new-note]\nName=New note\n"));
    QString action = entryExec("[Desktop Action new-note]");
    ASSERT_TRUE(action.endsWith(" --new-note")) << action.toStdString();
    // QProcess takes the program apart from its arguments, so the suffix checked above is cut off
    // and the path, blanks included, stays one string.
    QString program = action.chopped(int(std::strlen(" --new-note")));
    EXPECT_EQ(program, installed("bin/velko"));

    // Declared before the processes, so it is destroyed after them and the display outlives its
    // clients.
    XSession x;
    if (QString why = x.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QProcessEnvironment env = x.env();
    // Both starts get this same environment and thus the same data directory, which is how the
    // second finds the first; the user's own notes stay out of it.
    env.insert("HOME", dir_.path() + "/home");
    env.remove("XDG_DATA_HOME");
    QProcess velko;
    velko.setProcessEnvironment(env);
    velko.start(program, {});
    ASSERT_TRUE(velko.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return !x.run("xdotool", {"search", "--onlyvisible", "--name", "^Velko$"}).isEmpty(); }));
    auto windows = [&] {
        return x.run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(velko.processId())})
            .split('\n', Qt::SkipEmptyParts)
            .size();
    };
    // Counted before the second start, or the new note could already be in the number.
    int before = windows();

    QProcess newNote;
    newNote.setProcessEnvironment(env);
    newNote.start(program, {"--new-note"});
    // A start that became a copy of its own would keep running and time out here.
    ASSERT_TRUE(newNote.waitForFinished(15000));
    EXPECT_EQ(newNote.exitCode(), 0) << newNote.readAllStandardError().toStdString();
    // Only windows of the first process are counted, so a note shown by the second start would not
    // pass.
    EXPECT_TRUE(waitUntil([&] { return windows() == before + 1; })) << before;
    ::kill(pid_t(velko.processId()), SIGTERM);
    ASSERT_TRUE(velko.waitForFinished(15000));
}

TEST_F(InstallTest, TheDesktopEntryIsValid)
{
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {installed("share/applications/velko.desktop")});
    ASSERT_TRUE(validate.waitForFinished(10000));
    QString said = QString::fromUtf8(validate.readAll());
    EXPECT_EQ(validate.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains("error")) << said.toStdString();
}

TEST_F(InstallTest, TheLauncherStartsVelkoInItsDataDirectory)
{
    XSession x;
    if (QString why = x.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString home = dir_.path() + "/home";
    ASSERT_TRUE(QDir().mkpath(home));
    struct Case {
        const char* name;
        QString xdgDataHome;   // empty: unset
        QString dataDir;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME unset", {}, home + "/.local/share/velko"},
        {"XDG_DATA_HOME set", dir_.path() + "/data", dir_.path() + "/data/velko"},
        {"XDG_DATA_HOME relative, so ignored", "relative/data", home + "/.local/share/velko"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = x.env();
        env.insert("HOME", home);
        env.remove("XDG_DATA_HOME");
        if (!c.xdgDataHome.isEmpty())
            env.insert("XDG_DATA_HOME", c.xdgDataHome);
        QProcess velko;
        velko.setProcessEnvironment(env);
        // Differs from every expected data directory, so the launcher must change directory itself
        // for the checks below to hold.
        velko.setWorkingDirectory(dir_.path());
        velko.start(entryExec(), {});
        ASSERT_TRUE(velko.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return !x.run("xdotool", {"search", "--name", "^Velko$"}).isEmpty(); }))
            << velko.readAllStandardError().toStdString();
        // The launcher became the program (exec), in the data directory.
        QString cwd = QFileInfo(QString("/proc/%1/cwd").arg(velko.processId())).symLinkTarget();
        EXPECT_EQ(cwd, QFileInfo(c.dataDir).canonicalFilePath());
        // Until the program has its handler, SIGTERM would end it by default, with nothing saved.
        ASSERT_TRUE(waitUntil([&] { return catchesSigterm(velko.processId()); }));
        ::kill(pid_t(velko.processId()), SIGTERM);   // saves, as a logout does
        ASSERT_TRUE(velko.waitForFinished(15000));
        EXPECT_EQ(velko.exitCode(), 0);
        EXPECT_TRUE(QFileInfo::exists(c.dataDir + "/velko.not"));
        EXPECT_TRUE(QFileInfo::exists(c.dataDir + "/velko.ini"));
        EXPECT_FALSE(exists("velko.not")) << "nothing in the directory it was started from";
        // The first and third cases share a data directory; files left by the first would satisfy
        // the third's checks.
        QDir(c.dataDir).removeRecursively();
    }
}

}  // namespace
