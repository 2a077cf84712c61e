// One running copy per working directory: a lock and a request channel in the
// user's runtime directory, named after the directory's device and inode, so
// that nothing of it sits in the notes folder (where a sync engine would
// replace it) and the lock goes with the process that holds it.
#include "kernel/wincore.h"
#include "pminstance.h"
#include "x11/usertime.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int answerWaitMs = 10000;   // for the running copy to take a request
constexpr size_t maxRequest = 512;    // a command and a start-up id

struct Claim {
    std::string key;            // "<device>-<inode>" of the directory claimed
    int lockFd = -1;            // open, with its flock, for the life of the process
    int listenFd = -1;
    std::string socketPath;
};

Claim claim;
HWND servedFrame = 0, servedClient = 0;
QPointer<QSocketNotifier> notifier;

bool usableDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && path[0] == '/' && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == geteuid();
}

// $XDG_RUNTIME_DIR, or where Qt itself falls back to when it is unset: a
// directory of the user's own in the temporary directory, private to them.
std::string runtimeDirectory()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && usableDirectory(xdg))
        return xdg;
    std::string user;
    if (const passwd* pw = getpwuid(geteuid()))
        user = pw->pw_name;
    if (user.empty())
        user = std::to_string(geteuid());
    std::string path = QDir::tempPath().toStdString() + "/runtime-" + user;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return "";
    if (!usableDirectory(path))
        return "";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) != 0700 && chmod(path.c_str(), 0700) != 0)
        return "";
    return path;
}

bool lockTaken(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool fillAddress(const std::string& path, sockaddr_un* address)
{
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The holder of the lock alone binds the channel's name.
void openChannel()
{
    sockaddr_un address;
    if (!fillAddress(claim.socketPath, &address))
        return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    unlink(claim.socketPath.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    claim.listenFd = fd;
}

// Keeps the start-up id to what the X protocol can carry in one line.
std::string startupId()
{
    std::string id;
    if (const char* env = std::getenv("DESKTOP_STARTUP_ID"))
        for (const char* p = env; *p && id.size() < maxRequest - 16; ++p)
            if (static_cast<unsigned char>(*p) > ' ' && static_cast<unsigned char>(*p) < 0x7f)
                id += *p;
    return id;
}

// A peer that went away is a failed write, not SIGPIPE (which would end the
// running copy unsaved).
bool writeAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// One line, read within ms; "" when none came.
std::string readLine(int fd, int ms)
{
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (line.size() < maxRequest) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                           .count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0)
            return "";
        char ch;
        ssize_t n = read(fd, &ch, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return "";
        if (ch == '\n')
            return line;
        line += ch;
    }
    return "";
}

enum class Handed { yes, noAnswer, noCopy };

// A later start: the request to the holder of the lock, and its answer.
Handed handOver(USHORT request)
{
    sockaddr_un address;
    if (!fillAddress(claim.socketPath, &address))
        return Handed::noAnswer;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWaitMs);
    auto left = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count());
    };
    bool answered = false;
    while (left() > 0) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Handed::noAnswer;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            std::string line = std::to_string(request) + " " + startupId() + "\n";
            answered = writeAll(fd, line) && readLine(fd, std::max(left(), 1)) == "ok";
            close(fd);
            if (answered)
                return Handed::yes;
        } else {
            close(fd);
        }
        // The copy holding the lock is still opening its channel, or is
        // ending (its channel closed, its last files being written): then
        // this start takes its place once it is gone.
        if (lockTaken(claim.lockFd))
            return Handed::noCopy;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Handed::noAnswer;
}

void stopServing()
{
    delete notifier.data();
    if (claim.listenFd >= 0) {
        close(claim.listenFd);
        unlink(claim.socketPath.c_str());
        claim.listenFd = -1;
    }
}

QWidget* widgetOf(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    return rec ? rec->widget.data() : nullptr;
}

std::vector<HWND> frames()
{
    std::vector<HWND> list;
    for (HWND h : pmcore::desktop().children)
        if (WindowRecord* rec = pmcore::find(h); rec && pmcore::isFrame(*rec))
            list.push_back(h);
    return list;
}

void bringToFront(HWND frame)
{
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    ULONG fl = SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE;
    if (swp.fl & SWP_MINIMIZE)
        fl |= SWP_RESTORE;
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, fl);
}

void carryOut(USHORT request)
{
    if (!pmcore::find(servedFrame))
        return;
    if (request == DIRREQ_SHOW) {
        bringToFront(servedFrame);
        return;
    }
    std::vector<HWND> before = frames();
    WinSendMsg(servedClient, WM_COMMAND, MPFROMSHORT(request), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    // The window the command made is what the user asked for.
    for (HWND h : frames())
        if (std::find(before.begin(), before.end(), h) == before.end() && WinIsWindowVisible(h)) {
            if (WinQueryActiveWindow(HWND_DESKTOP) != h)
                WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
            break;
        }
}

// Qt's time stamp first comes up to the present: the user started the
// request a moment ago, later than their last action in whatever program
// has the focus, which is what the window manager weighs it against.
void serve(USHORT request, const std::string& id)
{
    QPointer<QWidget> window = widgetOf(servedFrame);
    pmx11::refreshUserTime(window, [request, id, window] {
        if (window)
            pmx11::completeStartup(window, id);
        carryOut(request);
    });
}

// The commands later starts may ask for.
std::vector<USHORT> servedCommands;

void acceptRequests()
{
    for (;;) {
        int fd = accept4(claim.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Only this user's own starts (the runtime directory is theirs alone).
        ucred peer{};
        socklen_t size = sizeof(peer);
        bool own = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
        std::string line = own ? readLine(fd, 1000) : "";
        char* end = nullptr;
        unsigned long request = std::strtoul(line.c_str(), &end, 10);
        bool valid = !line.empty() && end != line.c_str() && request <= 0xFFFF && (*end == ' ' || *end == '\0');
        // A later start asks for what the program offers it, nothing else:
        // not every command of the main window is a start's to give.
        valid = valid
            && (request == DIRREQ_SHOW
                || std::find(servedCommands.begin(), servedCommands.end(), USHORT(request)) != servedCommands.end());
        if (valid)
            valid = writeAll(fd, "ok\n");
        close(fd);
        if (valid)
            serve(USHORT(request), *end == ' ' ? std::string(end + 1) : std::string());
    }
}

}  // namespace

ULONG WinClaimDirectory(USHORT request)
{
    struct stat here {};
    std::string dir = runtimeDirectory();
    if (dir.empty() || stat(".", &here) != 0)
        return DIRCLAIM_OWN;
    char key[64];
    std::snprintf(key, sizeof(key), "%llx-%llx", static_cast<unsigned long long>(here.st_dev),
                  static_cast<unsigned long long>(here.st_ino));
    if (claim.lockFd >= 0 && claim.key == key)
        return DIRCLAIM_OWN;   // this process claimed it already
    if (claim.lockFd >= 0) {
        stopServing();
        close(claim.lockFd);
    }
    claim = Claim{};
    claim.key = key;
    claim.socketPath = dir + "/velko-" + key + ".socket";
    std::string lockPath = dir + "/velko-" + key + ".lock";
    claim.lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (claim.lockFd < 0)
        return DIRCLAIM_OWN;
    if (!lockTaken(claim.lockFd)) {
        switch (handOver(request)) {
        case Handed::yes:
            return DIRCLAIM_HANDED;
        case Handed::noAnswer:
            return DIRCLAIM_NO_ANSWER;
        case Handed::noCopy:
            break;
        }
    }
    openChannel();
    return DIRCLAIM_OWN;
}

BOOL WinServeDirectory(HWND frame, HWND client, USHORT firstRequest, const USHORT* commands, ULONG count)
{
    servedFrame = frame;
    servedClient = client;
    servedCommands.assign(commands, commands + (commands ? count : 0));
    if (!frame) {
        stopServing();
        return TRUE;
    }
    if (!QCoreApplication::instance())
        return FALSE;
    if (claim.listenFd >= 0 && !notifier) {
        notifier = new QSocketNotifier(claim.listenFd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier.data(), &QSocketNotifier::activated, acceptRequests);
    }
    if (firstRequest != DIRREQ_SHOW)
        QTimer::singleShot(0, QCoreApplication::instance(), [firstRequest] { serve(firstRequest, ""); });
    return claim.listenFd >= 0 ? TRUE : FALSE;
}
