// Two machines' notes kept equal by a real sync engine: two Syncthing
// instances on loopback share a folder, one Velko runs in each copy of it on
// an X server of its own. Typing on one side shows on the other; with the
// sharing paused, the same note edited on both sides keeps both versions on
// both sides once it resumes. Skipped, saying why, where Syncthing cannot run.
#include "support/tempdir.h"
#include "support/xsession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port free at the moment of asking.
int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port in the address stays 0, which makes bind let the kernel pick one; getsockname then
    // writes the chosen number back into a. If either call fails, the result is -1.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Tells whether something listens on the loopback port by connecting to it and hanging up at once,
// sending nothing. startEngine polls it to learn when the engine is ready.
bool portOpen(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Builds a whole notes file in memory: the signature, an appearance block that belongs to no note,
// then the number 1, that note's own appearance, the byte length of its text and the text itself.
// "start" is thus stored as the length 5 followed by five bytes.
QByteArray oneNote(const QByteArray& text)
{
    // The explicit length counts 16 letters and spaces, CR, LF and the 0x1A byte, and leaves out
    // the literal's terminating null.
    QByteArray f("Velko notes file\r\n\x1A", 19);
    // Numbers go out low byte first whatever the host's byte order: 260 is 0x0104 and becomes 04
    // 01.
    auto put16 = [&](int v) { f += char(v & 0xFF), f += char((v >> 8) & 0xFF); };
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f += char((v >> (8 * i)) & 0xFF);
    };
    // Each call must append exactly 66 bytes, or what follows it is read from the wrong offset: 20
    // for the first loop, 8 for the second, 28 for the third, then 4 + 4 + 2.
    auto appearance = [&](int x, int y) {
        for (int v : {x, y, 260, 160, 0})
            put32(uint32_t(v));
        for (int v : {x, y, 260, 160})
            put16(v);
        for (int v : {0, 0, 0, 1, 0, 0, 0})
            put32(uint32_t(v));
        // These two values start at offsets 56 and 60 of the block (20 + 8 + 28 = 56): the
        // background colour and the text colour.
        put32(0x00FFFFDD);
        put32(0);
        put16(0);
    };
    appearance(10, 10);
    put16(1);
    appearance(120, 200);
    put32(uint32_t(text.size()));
    f += text;
    return f;
}

// One of the two machines: its folders, its engine, its Velko and its X server. The processes are
// declared after the X session, so they are destroyed before it.
struct Side {
    QString name, home, notes, state;
    QString id, apiKey;
    // The engine listens for its peer on port and answers REST calls on gui. Both stay 0 until the
    // test picks them, which must come before writeConfig.
    int port = 0, gui = 0;
    XSession x;
    std::unique_ptr<QProcess> engine, velko;
    QByteArray log;   // Velko's trace so far

    // Sends one request to this side's engine, with the API key it demands, and returns the
    // response body. The five-second limit keeps a silent engine from blocking a polling loop for
    // long.
    QString rest(const QString& method, const QString& path) const
    {
        return runTool("curl", {"-s", "-m", "5", "-X", method, "-H", "X-API-Key: " + apiKey,
                                QString("http://127.0.0.1:%1%2").arg(gui).arg(path)});
    }
    // A file that is missing or can't be opened reads as empty, so two missing files compare
    // equal; a wait for equality needs one side to be written first.
    QByteArray file() const
    {
        QFile f(notes + "/velko.not");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reading the pipe empties it, so each piece is added to log and the whole trace is returned;
    // a line seen by one poll is still there for the next. The wait of up to 10 ms lets QProcess
    // take in new output without an event loop.
    const QByteArray& trace()
    {
        if (velko) {
            velko->waitForReadyRead(10);
            log += velko->readAllStandardError();
        }
        return log;
    }
    // Syncthing puts "sync-conflict" into the name of the copy it sets aside when both sides
    // changed a file.
    QStringList conflictFiles() const
    {
        return QDir(notes).entryList({"*sync-conflict*"}, QDir::Files | QDir::Hidden);
    }
};

// SetUp gives each side an identity and an X server but starts no engine: a configuration names
// both device IDs, so it can be written only once both sides have theirs.
class SyncthingTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        for (const char* tool : {"syncthing", "curl", "xdotool"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        for (Side* s : {&a_, &b_}) {
            s->name = s == &a_ ? "a" : "b";
            s->home = path(s->name.toStdString() + "-home").c_str();
            s->notes = path(s->name.toStdString() + "-notes").c_str();
            s->state = path(s->name.toStdString() + "-state").c_str();
            // Syncthing refuses to sync a folder that lacks this marker directory. The
            // configuration is written by hand here, so the marker is made by hand too.
            QDir().mkpath(s->notes + "/.stfolder");
            QDir().mkpath(s->state);
            QProcess gen;
            // Generating creates the certificate from which the device ID derives, along with a
            // first configuration. Only the ID, the API key and the format version are taken from
            // that file; writeConfig replaces the rest.
            gen.start("syncthing", {"generate", "--home=" + s->home, "--no-default-folder"});
            if (!gen.waitForFinished(30000) || gen.exitCode() != 0)
                GTEST_SKIP() << "syncthing generate failed: " << gen.readAllStandardError().toStdString();
            QFile c(s->home + "/config.xml");
            ASSERT_TRUE(c.open(QIODevice::ReadOnly));
            const QString xml = c.readAll();
            s->id = QRegularExpression("<device id=\"([A-Z0-9-]+)\"").match(xml).captured(1);
            s->apiKey = QRegularExpression("<apikey>([^<]+)</apikey>").match(xml).captured(1);
            version_ = QRegularExpression("<configuration version=\"(\\d+)\"").match(xml).captured(1);
            if (s->id.isEmpty() || s->apiKey.isEmpty())
                GTEST_SKIP() << "syncthing wrote a configuration without device ID or API key";
            // start() returns the reason for a failure, and an empty string when the server is up.
            if (QString why = s->x.start(); !why.isEmpty())
                GTEST_SKIP() << why.toStdString();
        }
    }
    void TearDown() override
    {
        // This also runs after SetUp has skipped, when engine and velko may still be null.
        for (Side* s : {&a_, &b_})
            for (auto* p : {s->velko.get(), s->engine.get()})
                if (p && p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(5000);
                }
        TempDirTest::TearDown();
    }

    // Loopback only: no discovery, relays, NAT traversal, reporting or
    // upgrades. Only a dials b, and again within a second when a dial
    // fails (by default a minute, longer than the test waits after a resume).
    void writeConfig(Side& s, Side& other)
    {
        // With discovery switched off, "dynamic" leads to no address, so b can only wait for a's
        // call.
        const QString otherAddress =
            &s == &a_ ? QString("tcp://127.0.0.1:%1").arg(other.port) : QString("dynamic");
        // The hourly rescan is too rare for this test; the file watcher, with its one-second
        // delay, has to notice the saves. The first arg() call fills %1 to %6, and each later one
        // fills the lowest marker left, so their order must stay gui, key, port.
        const QString xml =
            QString(R"(<configuration version="%1">
  <folder id="velko" label="velko" path="%2" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true" fsWatcherDelayS="1">
    <device id="%3"></device>
    <device id="%4"></device>
  </folder>
  <device id="%3" name="%5"><address>dynamic</address></device>
  <device id="%4" name="other"><address>%6</address></device>
  <gui enabled="true" tls="false"><address>127.0.0.1:%7</address><apikey>%8</apikey></gui>
  <options>
    <listenAddress>tcp://127.0.0.1:%9</listenAddress>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <urAccepted>-1</urAccepted>
    <crashReportingEnabled>false</crashReportingEnabled>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <startBrowser>false</startBrowser>
    <reconnectionIntervalS>1</reconnectionIntervalS>
  </options>
</configuration>
)")
                .arg(version_, s.notes, s.id, other.id, s.name, otherAddress)
                .arg(s.gui)
                .arg(s.apiKey)
                .arg(s.port);
        QFile c(s.home + "/config.xml");
        ASSERT_TRUE(c.open(QIODevice::WriteOnly | QIODevice::Truncate));
        c.write(xml.toUtf8());
    }

    bool startEngine(Side& s)
    {
        s.engine = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("STHASHING", "minio");
        env.insert("STNOUPGRADE", "1");
        s.engine->setProcessEnvironment(env);
        // With both channels merged, the skip message's readAll() also includes what the engine
        // wrote to standard error.
        s.engine->setProcessChannelMode(QProcess::MergedChannels);
        s.engine->start("syncthing", {"serve", "--home=" + s.home, "--no-browser", "--no-restart"});
        return s.engine->waitForStarted(10000) && waitUntil([&] { return portOpen(s.gui) && portOpen(s.port); }, 30000);
    }

    // Starts Velko in the side's notes folder and returns once its note is on the screen. State
    // and runtime directories are separate for each side, as they would be on two machines.
    void startVelko(Side& s)
    {
        s.velko = std::make_unique<QProcess>();
        QProcessEnvironment env = s.x.env();
        env.insert("XDG_STATE_HOME", s.state);
        env.insert("XDG_RUNTIME_DIR", s.state);
        // The test waits for synced text to appear in this debug output, which trace() collects;
        // without the rule that wait would have nothing to find.
        env.insert("QT_LOGGING_RULES", "velko.store.debug=true");
        s.velko->setProcessEnvironment(env);
        s.velko->setWorkingDirectory(s.notes);
        s.velko->start(VELKO_PATH, {});
        ASSERT_TRUE(s.velko->waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return !noteWindow(s).isEmpty(); }, 20000)) << s.trace().toStdString();
    }

    // xdotool prints one window ID per line; the last is used, and no match gives an empty string.
    QString noteWindow(const Side& s) const
    {
        const QString out = s.x.run("xdotool", {"search", "--onlyvisible", "--name", "^Note #1$"});
        return out.isEmpty() ? QString() : out.split('\n').last();
    }

    // Types at the end of note 1, as its user would.
    void typeInto(Side& s, const QString& text)
    {
        const QString w = noteWindow(s);
        ASSERT_FALSE(w.isEmpty());
        s.x.run("xdotool", {"windowactivate", "--sync", w});
        // The caret goes to the end first, so that the text is appended to what the note holds.
        // The releases after it make sure Ctrl is up, or the typed letters could act as shortcuts.
        s.x.run("xdotool", {"key", "--delay", "30", "ctrl+End"});
        s.x.run("xdotool", {"keyup", "ctrl", "End"});
        s.x.run("xdotool", {"type", "--delay", "30", text});
    }

    void stopVelko(Side& s)
    {
        // Until the program has installed its handler, SIGTERM would end it on the spot, with no
        // save on exit and no status 0.
        ASSERT_TRUE(waitUntil([&] { return catchesSigterm(s.velko->processId()); }));
        ::kill(pid_t(s.velko->processId()), SIGTERM);
        ASSERT_TRUE(s.velko->waitForFinished(15000));
        EXPECT_EQ(s.velko->exitCode(), 0) << s.trace().toStdString();
    }

    Side a_, b_;
    QString version_;
};

TEST_F(SyncthingTest, TypingShowsOnTheOtherMachineAndABothSidesEditKeepsBoth)
{
    // Both sides need their ports before either configuration is written, since a's file contains
    // b's port.
    for (Side* s : {&a_, &b_}) {
        s->port = freePort();
        s->gui = freePort();
    }
    writeConfig(a_, b_);
    writeConfig(b_, a_);
    // The listening side first, then the one that dials.
    if (!startEngine(b_) || !startEngine(a_))
        GTEST_SKIP() << "syncthing did not start: " << a_.engine->readAll().toStdString()
                     << b_.engine->readAll().toStdString();
    const QString other = a_.id;
    ASSERT_TRUE(waitUntil(
        [&] { return a_.rest("GET", "/rest/system/connections").contains("\"connected\": true"); }, 40000))
        << a_.rest("GET", "/rest/system/connections").toStdString();

    // The notes start on a and reach b through the engine.
    {
        // The block closes the file, and so flushes it, before the wait below. Were the bytes
        // still buffered, both sides could read as empty and pass as equal.
        QFile f(a_.notes + "/velko.not");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oneNote("start"));
    }
    ASSERT_TRUE(waitUntil([&] { return b_.file() == a_.file(); }, 30000)) << "the engine did not sync";
    startVelko(a_);
    startVelko(b_);

    // Typed on a, saved by its autosave, synced, merged into b's open note.
    typeInto(a_, " typed on a");
    // b's file alone would prove only that the engine delivered the change; the trace shows that
    // the running Velko took it in.
    ASSERT_TRUE(waitUntil([&] { return b_.trace().contains("typed on a"); }, 40000))
        << "b's note never showed it\nb: " << b_.trace().toStdString() << "\na: " << a_.trace().toStdString()
        << "\na's file " << (a_.file().contains("typed on a") ? "has" : "lacks") << " it, b's file "
        << (b_.file().contains("typed on a") ? "has" : "lacks") << " it";

    // Sharing paused, the same note edited on both sides.
    ASSERT_TRUE(waitUntil([&] { return b_.file().contains("typed on a") && a_.file() == b_.file(); }, 20000));
    // The files were equal just before this, so both edits start from the same text and neither
    // side has a change still under way.
    for (Side* s : {&a_, &b_})
        s->rest("POST", "/rest/system/pause");
    typeInto(a_, " A-EDIT");
    typeInto(b_, " B-EDIT");
    // Both edits must be on disk before sharing resumes; otherwise one could arrive before the
    // other was saved, and the engine would see no conflict.
    ASSERT_TRUE(waitUntil([&] { return a_.file().contains("A-EDIT") && b_.file().contains("B-EDIT"); }, 20000))
        << "the autosaves did not write the edits";
    for (Side* s : {&a_, &b_})
        s->rest("POST", "/rest/system/resume");

    // Both versions on both sides, and the engine's conflict files gone.
    auto both = [](const QByteArray& f) { return f.contains("A-EDIT") && f.contains("B-EDIT"); };
    // The conditions must hold together in one poll: a merge made on one side still has to travel
    // to the other, and a conflict file may outlast the first merged save.
    ASSERT_TRUE(waitUntil(
        [&] {
            return both(a_.file()) && both(b_.file()) && a_.conflictFiles().isEmpty()
                && b_.conflictFiles().isEmpty();
        },
        60000))
        << "a: " << a_.trace().toStdString() << "\nb: " << b_.trace().toStdString() << "\nconflicts a "
        << a_.conflictFiles().join(' ').toStdString() << " b " << b_.conflictFiles().join(' ').toStdString();
    // Each user is told, once, which notes were kept twice.
    for (Side* s : {&a_, &b_}) {
        QStringList boxes;
        ASSERT_TRUE(waitUntil([&] {
            const QString out = s->x.run("xdotool", {"search", "--onlyvisible", "--name", "^NOTES MERGED$"});
            boxes = out.isEmpty() ? QStringList() : out.split('\n');
            return !boxes.isEmpty();
        }, 10000)) << s->name.toStdString() << " was not told";
        EXPECT_EQ(boxes.size(), 1) << s->name.toStdString();
        // The box is activated so that Return reaches it and not the note, and it must be gone
        // before Velko is asked to end.
        s->x.run("xdotool", {"windowactivate", "--sync", boxes.last()});
        s->x.run("xdotool", {"key", "Return"});
        ASSERT_TRUE(waitUntil([&] {
            return s->x.run("xdotool", {"search", "--onlyvisible", "--name", "^NOTES MERGED$"}).isEmpty();
        }, 10000));
    }
    // The running copies hold them too: what they save on exit has both.
    stopVelko(a_);
    stopVelko(b_);
    EXPECT_TRUE(both(a_.file()));
    EXPECT_TRUE(both(b_.file()));
}

}  // namespace
