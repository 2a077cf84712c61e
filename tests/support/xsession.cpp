// Xvfb and openbox for tests of the real program.
#include "support/xsession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

XSession::~XSession()
{
    for (auto* p : {wm_.get(), xvfb_.get()})
        if (p) {
            p->terminate();
            p->waitForFinished(5000);
        }
}

QString XSession::start()
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("openbox").isEmpty())
        return "Xvfb or openbox is not installed";
    // The server picks a free display itself and tells its number: other
    // test runs may hold any fixed one.
    auto x = std::make_unique<QProcess>();
    x->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!x->waitForStarted(5000))
        return "Xvfb does not start";
    QByteArray number;
    while (!number.contains('\n') && x->waitForReadyRead(10000))
        number += x->readAllStandardOutput();
    bool ok = false;
    int n = number.trimmed().toInt(&ok);
    if (!ok || x->state() != QProcess::Running)
        return "no X server could be started";
    display_ = QString(":%1").arg(n);
    xvfb_ = std::move(x);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", display_);
    env_.remove("QT_QPA_PLATFORM");
    env_.remove("WAYLAND_DISPLAY");
    wm_ = std::make_unique<QProcess>();
    wm_->setProcessEnvironment(env_);
    wm_->start("openbox", {});
    if (!wm_->waitForStarted(5000))
        return "openbox does not start";
    QThread::msleep(500);
    return {};
}

QString XSession::run(const QString& program, const QStringList& args) const
{
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

bool catchesSigterm(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}
