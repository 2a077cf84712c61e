// Xvfb and openbox for tests of the real program.
#include "support/xsession.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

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
    // Display numbers apart from the other X tests', which may run alongside.
    for (int n = 140; n < 170 && display_.isEmpty(); ++n) {
        QString d = QString(":%1").arg(n);
        auto x = std::make_unique<QProcess>();
        x->start("Xvfb", {d, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!x->waitForStarted(5000))
            continue;
        QThread::msleep(500);
        if (x->state() != QProcess::Running)
            continue;
        display_ = d;
        xvfb_ = std::move(x);
    }
    if (display_.isEmpty())
        return "no X server could be started";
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
