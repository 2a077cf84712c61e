// Printing to "PRN" through a real CUPS server of the test's own: a
// private cupsd with its configuration, socket and spool in the test's
// directory, and a queue whose device writes each job to a file there.
// Skipped, with the reason, where no such server can be started.
#include "support/notesfile.h"
#include "support/velkoapp.h"

#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <memory>

namespace {

// A backend of the test's own: it copies the job to the file its device
// URI names. (A raw queue on a file: device needs filters that only the
// full CUPS installation brings.)
const char* const kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct velkotest "Unknown" "Velko test file"'; exit 0; fi
cat ${6:+"$6"} > "${DEVICE_URI#velkotest:}"
)";

// Runs a print command of the app against a live print server and checks either the bytes that
// reach the device or the error box. SetUp finds the tools, starts the server and creates the
// queue; the tests then load one note, send the command to its window and, for a job that is
// taken, poll until the queue has drained. The client tools find the server through CUPS_SERVER,
// which TearDown clears again after stopping the daemon.
class CupsTest : public VelkoAppTest {
protected:
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        for (const char* tool : {"cupsd", "lp", "lpadmin", "cupsreject", "lpstat"}) {
            QString found = QStandardPaths::findExecutable(tool);
            // The sbin directories are often not on an ordinary user's PATH, so they are searched
            // as a second try.
            if (found.isEmpty())
                found = QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"});
            if (found.isEmpty())
                GTEST_SKIP() << tool << " is not installed";
            tools_[tool] = found;
        }
        if (!QFileInfo::exists("/usr/lib/cups/daemon/cups-exec"))
            GTEST_SKIP() << "the CUPS daemon's helpers are not in /usr/lib/cups/daemon";
        // Must stay the last step: a skip or failed assertion inside startCupsd() returns only
        // from that function, not from SetUp().
        startCupsd();
    }

    void TearDown() override
    {
        // Null when SetUp() skipped before it reached the server. The daemon is stopped before the
        // base TearDown() because its socket, spool and logs lie in the test's directory.
        if (cupsd_) {
            cupsd_->terminate();    // by its own process id
            if (!cupsd_->waitForFinished(10000))
                cupsd_->kill();
            cupsd_->waitForFinished(5000);
        }
        // The variable belongs to the whole test process; left set, it would point later tests at
        // a server that is gone.
        unsetenv("CUPS_SERVER");
        VelkoAppTest::TearDown();
    }

    QString root() const { return dir_.path(); }

    void writeText(const QString& name, const QString& text) const
    {
        QFile f(root() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    void startCupsd()
    {
        QDir d(root());
        for (const char* sub : {"etc/ppd", "spool", "tmp", "cache", "state", "log", "out", "lib/backend"})
            ASSERT_TRUE(d.mkpath(sub));
        // The backend runs as the unprivileged lp user: it must reach out/.
        QFile::setPermissions(root(), QFileDevice::Permissions(0x7755));
        // Qt's permission digits are hexadecimal, for owner, user, group and other: 0x7777 lets
        // everyone write, where 0x7755 above leaves writing to the owner.
        for (const char* open : {"out", "tmp"})
            QFile::setPermissions(root() + "/" + open, QFileDevice::Permissions(0x7777));
        // ServerBin is a single directory, so the system's helpers are linked in beside the test's
        // own backend.
        QFile::link("/usr/lib/cups/daemon", root() + "/lib/daemon");
        QFile::link("/usr/lib/cups/notifier", root() + "/lib/notifier");
        writeText("lib/backend/velkotest", kBackend);
        QFile::setPermissions(root() + "/lib/backend/velkotest", QFileDevice::Permissions(0x7755));

        socket_ = root() + "/cups.sock";
        writeText("etc/cups-files.conf", QString("FileDevice Yes\nServerRoot %1/etc\nServerBin %1/lib\n"
                                                 "RequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                                 "StateDir %1/state\nAccessLog %1/log/access_log\n"
                                                 "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                                                 "SystemGroup root\n")
                                             .arg(root()));
        writeText("etc/cupsd.conf", QString("Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\n"
                                            "DefaultAuthType None\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                            "</Policy>\n")
                                        .arg(socket_));
        cupsd_ = std::make_unique<QProcess>();
        cupsd_->setProcessChannelMode(QProcess::MergedChannels);
        // With -f cupsd stays in the foreground, so this QProcess is the server itself and
        // terminate() in TearDown() reaches it.
        cupsd_->start(tools_["cupsd"], {"-f", "-c", root() + "/etc/cupsd.conf", "-s", root() + "/etc/cups-files.conf"});
        if (!cupsd_->waitForStarted(10000))
            GTEST_SKIP() << "cupsd could not be started: " << cupsd_->errorString().toStdString();
        QDeadlineTimer deadline(20000);
        // The socket file is the sign that the server listens. It is polled every 50 ms, for at
        // most 20 seconds.
        while (!QFileInfo::exists(socket_) && cupsd_->state() == QProcess::Running && !deadline.hasExpired())
            QThread::msleep(50);
        if (!QFileInfo::exists(socket_)) {
            std::string why = cupsd_->readAll().toStdString() + readFile("log/error_log").toStdString();
            GTEST_SKIP() << "cupsd did not start its server: " << why;
        }
        // Set only once the socket exists; lp, lpadmin and the other client tools inherit it and
        // so talk to this server instead of the system's.
        setenv("CUPS_SERVER", socket_.toLocal8Bit().constData(), 1);
        std::string out = (root() + "/out/job.prn").toStdString();
        // The URI's scheme selects the backend file of the same name, which strips "velkotest:"
        // and writes to the rest, the path of out/job.prn. The raw model passes the bytes on
        // unfiltered, so they can be compared exactly. -E after -p enables the queue and makes it
        // accept jobs.
        ASSERT_EQ(tool("lpadmin", {"-p", "velko", "-E", "-v", QString::fromStdString("velkotest:" + out), "-m", "raw"}), 0);
        // Makes velko the default destination, so that lp finds it without being given a queue
        // name.
        ASSERT_EQ(tool("lpadmin", {"-d", "velko"}), 0);
    }

    // Runs a tool to its end and returns its exit code, or -1 if it crashed. A name that SetUp()
    // did not look up is started as it stands.
    int tool(const QString& name, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tools_.value(name, name), args);
        p.waitForFinished(30000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The job reaches the device when the server has run it.
    QByteArray waitForJob()
    {
        QDeadlineTimer deadline(60000);
        QByteArray bytes;
        while (!deadline.hasExpired()) {
            bytes = readFile("out/job.prn");
            // A file with bytes in it may still be growing while the backend copies, so the job
            // must also have left the queue. After 60 seconds whatever was read last is returned,
            // and the caller's comparison shows the difference.
            if (!bytes.isEmpty() && lpstatEmpty())
                return bytes;
            QThread::msleep(100);
        }
        return bytes;
    }

    // lpstat -o lists the jobs not yet completed, so blank output means the queue has drained.
    bool lpstatEmpty()
    {
        QProcess p;
        p.start(tools_["lpstat"], {"-o"});
        p.waitForFinished(30000);
        return p.readAllStandardOutput().trimmed().isEmpty();
    }

    void startWithNote()
    {
        // The notes file has to be in place before start(), which loads it; the print settings
        // follow because they go into the running app's profile.
        writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{})
                                   .note(7, plainNote(100, 300, 150, 100), "to the\nprinter").bytes());
        start();
        g_profile->setNumber(SET_PRINT_STYLE, 1);
        g_profile->setNumber(SET_PRINT_DEVICE, 0);
    }

    Note* firstNote() const
    {
        // The list box keeps the Note pointer as the item's handle; index 0 is the one note
        // startWithNote() wrote.
        return static_cast<Note*>(PVOIDFROMMR(WinSendMsg(list()->listBox, LM_QUERYITEMHANDLE, MPFROMSHORT(0), nullptr)));
    }

    QString socket_;
    QMap<QString, QString> tools_;
    std::unique_ptr<QProcess> cupsd_;
};

TEST_F(CupsTest, PrnGoesToTheDefaultPrinter)
{
    startWithNote();
    // WinSendMsg returns after the command has been handled, so an error box would already be
    // there on the next line. Delivery to the device goes on in the server, hence waitForJob().
    WinSendMsg(firstNote()->window->client, WM_COMMAND, MPFROMSHORT(CMD_PRINTQUICK), nullptr);
    EXPECT_TRUE(pmauto::messageBoxes().empty());
    QByteArray expected("--- Note #7 ---\r\nto the\r\nprinter\r\n\r\n");
    QByteArray job = waitForJob();
    EXPECT_EQ(job, expected) << firstDifference(job, expected);
}

TEST_F(CupsTest, AQueueThatRefusesJobsIsReported)
{
    // The queue still exists but turns new jobs away, so the failure comes from lp when it submits
    // the job.
    ASSERT_EQ(tool("cupsreject", {"velko"}), 0);
    startWithNote();
    WinSendMsg(firstNote()->window->client, WM_COMMAND, MPFROMSHORT(CMD_PRINTQUICK), nullptr);
    // An assertion rather than an expectation, since the lines below index the first box.
    ASSERT_EQ(pmauto::messageBoxes().size(), 1u);
    EXPECT_EQ(pmauto::messageBoxes()[0].title, "FILE ERROR");
    // In lp's own words.
    EXPECT_EQ(pmauto::messageBoxes()[0].text,
              "Could not write file/device \"PRN\": lp: Destination \"velko\" is not accepting jobs.");
    EXPECT_FALSE(exists("out/job.prn"));
}

}  // namespace
