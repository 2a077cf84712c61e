// The directory watch: files renamed over, rewritten in place or deleted are
// reported once each change has settled, on the program's own thread.
#include "support/tempdir.h"

#include "platform/pmfile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <set>
#include <string>

namespace {

class FileWatchTest : public TempDirTest {
protected:
    static void changed(void* self, const std::vector<std::string>& names)
    {
        auto* t = static_cast<FileWatchTest*>(self);
        ++t->reports_;
        t->names_.insert(names.begin(), names.end());
    }

    // Runs the loop until a report came or the time is up.
    bool waitForReport(int ms = 3000)
    {
        const int before = reports_;
        QDeadlineTimer deadline(ms);
        while (reports_ == before && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return reports_ > before;
    }

    int reports_ = 0;
    std::set<std::string> names_;
};

TEST_F(FileWatchTest, ReplacedRewrittenAndDeletedFilesAreReportedOnceSettled)
{
    ASSERT_TRUE(pmfile::watchDirectory(dir_.path().toStdString(), &changed, this, 100));
    // Nothing happens: nothing is reported.
    EXPECT_FALSE(waitForReport(400));

    // Written elsewhere and renamed over, as sync engines do: one report.
    writeFile(".incoming.tmp", "new version");
    ASSERT_EQ(std::rename(path(".incoming.tmp").c_str(), path("velko.not").c_str()), 0);
    ASSERT_TRUE(waitForReport());
    EXPECT_TRUE(names_.count("velko.not"));
    EXPECT_FALSE(waitForReport(300)) << "one change, one report";

    names_.clear();
    writeFile("velko.not", "rewritten in place");
    ASSERT_TRUE(waitForReport());
    EXPECT_TRUE(names_.count("velko.not"));

    names_.clear();
    QFile::remove(dir_.path() + "/velko.not");
    ASSERT_TRUE(waitForReport());
    EXPECT_TRUE(names_.count("velko.not"));
}

TEST_F(FileWatchTest, AMissingDirectoryCannotBeWatched)
{
    EXPECT_FALSE(pmfile::watchDirectory(path("no such directory"), &changed, this, 100));
}

}  // namespace
