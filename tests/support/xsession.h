// An X server (Xvfb), with a window manager (openbox unless another is
// named) unless asked not to, for one test, and the environment that puts
// programs on it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

class XSession {
public:
    struct Options {
        QString screen = "1024x768x24";
        bool windowManager = true;
        // The window manager's program: openbox, xfwm4, metacity or icewm
        // (windowManagers() lists them); any EWMH manager on PATH works.
        QString manager = "openbox";
    };

    // The managers the behaviour that depends on a manager's policy is
    // tested under.
    static QStringList windowManagers();

    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Empty when the server (and the window manager) runs; otherwise why not
    // (the test then skips).
    QString start();
    QString start(const Options& options);
    // The window manager, then the server; also done on destruction.
    void stop();

    const QString& display() const { return display_; }
    const QProcessEnvironment& env() const { return env_; }
    // The server itself, for tests of a display that goes away.
    QProcess& server() const { return *xvfb_; }
    // Runs a tool on the display and returns its trimmed standard output.
    QString run(const QString& program, const QStringList& args) const;

private:
    // Starts the session's own bus; returns its address (one that leads
    // nowhere where no bus can start).
    QString startBus();
    QString startOnce(const Options& options);

    QString display_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> xvfb_, wm_, bus_;
    std::unique_ptr<QTemporaryDir> runtime_;   // the session's $XDG_RUNTIME_DIR
};

// The half of a test that runs this test program again inside an X server
// of its own, on the xcb platform, with only the tests of filter and marker
// set in its environment: it skips where the server cannot start (and in
// the child, which tells itself apart by the marker), and expects the one
// child test to pass within ms.
void expectChildPassesOnX(const XSession::Options& options, const QString& filter, const char* marker, int ms);

// Runs a tool with the environment given and returns its trimmed standard output.
QString runTool(const QString& program, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// Polls until done() or the time is up: the X server and the window manager
// work at their own pace. Returns done()'s last answer.
bool waitUntil(const std::function<bool()>& done, int ms = 15000, int stepMs = 50);

// Whether the process has its own SIGTERM handler yet: before that, SIGTERM
// ends it unsaved.
bool catchesSigterm(qint64 pid);

// Test names and failures show a QString parameter as its text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
