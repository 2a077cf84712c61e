// Watching a directory for files that another program wrote or renamed into
// it (a sync engine, a backup tool), through inotify: no polling, so an idle
// program stays idle.
#include "pmfile.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>

namespace pmfile {

namespace {

class DirectoryWatch : public QObject {
public:
    DirectoryWatch(int fd, WatchCallback changed, void* context, unsigned settleMs)
        : QObject(QCoreApplication::instance()), fd_(fd), changed_(changed), context_(context),
          notifier_(fd, QSocketNotifier::Read, this)
    {
        settle_.setSingleShot(true);
        settle_.setInterval(int(settleMs));
        connect(&notifier_, &QSocketNotifier::activated, this, &DirectoryWatch::readEvents);
        connect(&settle_, &QTimer::timeout, this, &DirectoryWatch::report);
        all().insert(this);
    }
    ~DirectoryWatch() override
    {
        ::close(fd_);
        all().erase(this);
    }
    void* context() const { return context_; }
    // The watches alive, so that one can be ended by its context.
    static std::set<DirectoryWatch*>& all()
    {
        static std::set<DirectoryWatch*> watches;
        return watches;
    }

private:
    void readEvents()
    {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0)
                    names_.insert(e->name);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        // A file arrives in several steps (written, closed, renamed): it is
        // reported once they have settled.
        if (!names_.empty())
            settle_.start();
    }

    void report()
    {
        std::vector<std::string> names(names_.begin(), names_.end());
        names_.clear();
        changed_(context_, names);
    }

    int fd_;
    WatchCallback changed_;
    void* context_;
    QSocketNotifier notifier_;
    QTimer settle_;
    std::set<std::string> names_;
};

}  // namespace

bool watchDirectory(const std::string& directory, WatchCallback changed, void* context, unsigned settleMs)
{
    if (!QCoreApplication::instance() || !changed)
        return false;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    // A file written in place is closed after writing; one written elsewhere
    // and renamed over arrives by a move; either may be deleted.
    if (inotify_add_watch(fd, directory.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) < 0) {
        ::close(fd);
        return false;
    }
    new DirectoryWatch(fd, changed, context, settleMs);
    return true;
}

void unwatchDirectory(void* context)
{
    std::set<DirectoryWatch*> watches = DirectoryWatch::all();
    for (DirectoryWatch* w : watches)
        if (w->context() == context)
            delete w;
}

}  // namespace pmfile
