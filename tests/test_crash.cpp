// A program killed while saving leaves a notes file that loads whole, with
// either the old or the new notes.
#include "support/velkoapp.h"

#include "note/note.h"
#include "platform/automation/automation.h"
#include "store/notestore.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <set>

namespace {

// Kills a helper process at varying moments while it saves, then starts the app on the directory
// it left and checks the notes that load. The notes file stays from round to round, so a later
// saver finds what the last kill left.
class CrashTest : public VelkoAppTest {};

TEST_F(CrashTest, KilledWhileSavingLeavesAWholeFile)
{
    constexpr int kNotes = 20;
    constexpr int kKills = 25;
    // The fixed seed repeats the same delays on every run; bounded(5, 120) gives 5 to 119 ms, as
    // the upper bound is excluded.
    QRandomGenerator random(12345);
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE(round);
        QProcess saver;
        saver.setWorkingDirectory(dir_.path());
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        saver.setProcessEnvironment(env);
        saver.start(CRASH_SAVER_PATH, {QString::number(kNotes)});
        ASSERT_TRUE(saver.waitForStarted(10000)) << saver.errorString().toStdString();
        ASSERT_TRUE(saver.waitForReadyRead(20000)) << "the saver did not start";
        QThread::msleep(random.bounded(5, 120));
        saver.kill();   // SIGKILL
        saver.waitForFinished(10000);

        pmauto::clearMessageBoxes();
        start();
        for (auto& box : pmauto::messageBoxes())
            ADD_FAILURE() << box.title << ": " << box.text;
        EXPECT_EQ(store()->count, kNotes);
        std::set<std::string> generations;
        // A note's first line tells which save wrote it, so two different first lines mean old and
        // new notes were mixed. Empty slots are skipped.
        for (Note* note : store()->slots)
            if (note)
                generations.insert(text(note).substr(0, text(note).find('\n')));
        EXPECT_EQ(generations.size(), 1u) << "notes from different saves";
        shutdown();
        // Nothing but the notes file (and the settings) is left behind.
        QStringList files = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& f : files)
            if (f != "velko.not" && f != "velko.ini") {
                EXPECT_TRUE(f.startsWith(".velko-save-")) << f.toStdString();
            }
        // A kill can strand a temporary file; removing it keeps leftovers from piling up over the
        // rounds.
        for (const QString& f : files)
            if (f.startsWith(".velko-save-"))
                QFile::remove(dir_.path() + "/" + f);
    }
}

}  // namespace
