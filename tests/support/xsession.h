// An X server (Xvfb) with a window manager (openbox) for one test, and the
// environment that puts programs on it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class XSession {
public:
    ~XSession();

    // Empty when it started; otherwise why not (the test then skips).
    QString start();

    const QProcessEnvironment& env() const { return env_; }
    // Runs a tool on the display and returns its trimmed standard output.
    QString run(const QString& program, const QStringList& args) const;

private:
    QString display_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> xvfb_, wm_;
};

// Polls until done() or the time is up: the X server and the window manager
// work at their own pace. Returns done()'s last answer.
bool waitUntil(const std::function<bool()>& done, int ms = 15000);

// Whether the process has its own SIGTERM handler yet: before that, SIGTERM
// ends it unsaved.
bool catchesSigterm(qint64 pid);
