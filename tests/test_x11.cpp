// The real program under a real X server and window manager (Xvfb and
// openbox): what only a window manager shows. Skipped where they cannot run.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

namespace {

TEST_F(X11Test, TheMainWindowComesBackWhereItWasAndSignalsSave)
{
    startVelko();
    QString main = frame("^Velko$");
    ASSERT_FALSE(main.isEmpty());
    // PM's (1, 1) from the lower left: a 100 x 200 window at y = 768 - 201.
    EXPECT_TRUE(waitFor([&] { return geometry(main) == QRect(1, 567, 100, 200); }))
        << geometry(main).x() << "," << geometry(main).y();
    stopVelko();
    EXPECT_EQ(readFile("velko.not").size(), 85);
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    QByteArray wd = ini.value("Notelist/WD").toByteArray();
    ASSERT_EQ(wd.size(), 88);
    EXPECT_EQ(wd.mid(12, 8), QByteArray("\x01\0\0\0\x01\0\0\0", 8)) << "y and x of the main window";
}

TEST_F(X11Test, OnlyFramesWithATaskListEntryShowInTheTaskBar)
{
    AppearanceFields a = plainNote(300, 300, 200, 150);
    AppearanceFields b = plainNote(600, 300, 200, 150);
    b.taskListEntry = 1;
    writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{}).note(1, a, "hidden from the bar").note(2, b, "in the bar").bytes());
    startVelko();
    auto skips = [&](const QString& name) {
        // The frame, not a minimized icon of the same title.
        QString id = frame(name);
        return run("xprop", {"-id", id, "_NET_WM_STATE"}).contains("_NET_WM_STATE_SKIP_TASKBAR");
    };
    EXPECT_FALSE(skips("^Velko$"));
    EXPECT_TRUE(skips("^Note #1$"));
    EXPECT_FALSE(skips("^Note #2$"));
    stopVelko();
}

TEST_F(X11Test, ALostDisplaySavesTheNotesAndEndsNonZero)
{
    writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{}).note(4, plainNote(300, 300, 200, 150), "kept").bytes());
    env_.insert("QT_LOGGING_RULES", "velko.store.debug=true");
    startVelko();
    // Gone from the disk: only a save after the display is lost brings it back.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path("velko.not"))));
    x_.server().kill();
    x_.server().waitForFinished(5000);
    ASSERT_TRUE(velko_->waitForFinished(15000));
    EXPECT_NE(velko_->exitCode(), 0);
    EXPECT_TRUE(readFile("velko.not").contains("kept"));
    // The save ran on the way to Qt's exit, before the warning that
    // announces it went on, not from the exit handlers after the statics
    // are gone.
    QString said = QString::fromLocal8Bit(velko_->readAllStandardError());
    qsizetype saved = said.indexOf("emergency save: display lost");
    qsizetype broke = said.indexOf("The X11 connection broke");
    EXPECT_GE(saved, 0) << said.toStdString();
    EXPECT_GT(broke, saved) << said.toStdString();
    EXPECT_EQ(said.count("emergency save:"), 1) << said.toStdString();
}

}  // namespace
