// Streams as the system opens them: its device names, and text mode that
// turns LF into CR LF. A written stream is a C library stream over our own
// write and close functions, so that every error keeps its errno.
#include "pmdos.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <strings.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

enum class Device { None, Printer, Path };

struct Target {
    Device kind = Device::None;
    std::string path;       // for Path
};

// Only a bare name is a device; "./PRN" or "/tmp/nul" are files.
Target deviceOf(const char* name)
{
    if (std::strchr(name, '/'))
        return {};
    if (strcasecmp(name, "PRN") == 0)
        return {Device::Printer, {}};
    if (strcasecmp(name, "NUL") == 0)
        return {Device::Path, "/dev/null"};
    for (char n : {'1', '2', '3'}) {
        char lpt[] = {'L', 'P', 'T', n, 0};
        if (strcasecmp(name, lpt) == 0)
            return {Device::Path, std::string("/dev/lp") + char(n - 1)};
    }
    return {};
}

struct Stream {
    int fd = -1;
    pid_t printer = -1;     // the lp process reading fd's other end
    int printerSays = -1;   // the reading end of lp's standard error
    std::string said;       // what lp wrote there, its start
    bool text = false;
    int firstError = 0;
};

// Why the last printer stream failed at its close, in lp's words.
std::string g_printerError;

constexpr size_t kSaidKept = 4096;
constexpr size_t kLineShown = 240;

// Takes what lp has written to its standard error so far; false once it
// has closed it.
bool readPrinterSays(Stream* s)
{
    char buffer[1024];
    for (;;) {
        ssize_t n = ::read(s->printerSays, buffer, sizeof(buffer));
        if (n > 0) {
            if (s->said.size() < kSaidKept)
                s->said.append(buffer, std::min(static_cast<size_t>(n), kSaidKept - s->said.size()));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);   // open, nothing more yet
    }
}

bool writeAll(Stream* s, const char* data, size_t size)
{
    while (size > 0) {
        // lp's messages are read while the job goes out, so that an lp
        // that fills its standard error never waits for us while we wait
        // for it to read the job.
        if (s->printer > 0) {
            pollfd fds[2] = {{s->fd, POLLOUT, 0}, {s->printerSays, POLLIN, 0}};
            if (::poll(fds, s->printerSays >= 0 ? 2 : 1, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (s->printerSays >= 0 && fds[1].revents && !readPrinterSays(s)) {
                ::close(s->printerSays);
                s->printerSays = -1;
            }
            if (!fds[0].revents)
                continue;
        }
        ssize_t n = ::write(s->fd, data, size);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The first line lp wrote to its standard error, or how it ended when it
// wrote nothing.
std::string printerFailure(const Stream* s, int status)
{
    size_t start = s->said.find_first_not_of(" \t\r\n");
    if (start != std::string::npos) {
        size_t end = s->said.find_first_of("\r\n", start);
        std::string line = s->said.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        // A line for a message box, cut between characters when too long.
        if (line.size() > kLineShown) {
            size_t cut = kLineShown;
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
                --cut;
            line = line.substr(0, cut) + "...";
        }
        return line;
    }
    if (WIFSIGNALED(status))
        return "lp was ended by signal " + std::to_string(WTERMSIG(status)) + " without saying why.";
    return "lp ended with status " + std::to_string(WEXITSTATUS(status)) + " without saying why.";
}

// Reads lp's standard error to its end (lp's exit closes it; a process lp
// left behind holding it open is not waited for), then waits for lp.
// Returns lp's wait status, or -1 when it cannot be had.
int finishPrintJob(Stream* s)
{
    int status = 0;
    pid_t r = 0;
    while (s->printerSays >= 0) {
        pollfd fd = {s->printerSays, POLLIN, 0};
        if (::poll(&fd, 1, r ? 0 : 100) > 0 && !readPrinterSays(s))
            break;      // closed: lp is done with it
        if (r)
            break;      // lp is gone, and what it wrote has been read
        r = ::waitpid(s->printer, &status, WNOHANG);
        if (r < 0 && errno == EINTR)
            r = 0;
    }
    if (s->printerSays >= 0)
        ::close(s->printerSays);
    s->printerSays = -1;
    while (r == 0 && (r = ::waitpid(s->printer, &status, 0)) < 0 && errno == EINTR)
        r = 0;
    return r < 0 ? -1 : status;
}

ssize_t streamWrite(void* cookie, const char* buf, size_t size)
{
    auto* s = static_cast<Stream*>(cookie);
    if (s->firstError) {
        errno = s->firstError;
        return 0;
    }
    bool ok = true;
    if (!s->text) {
        ok = writeAll(s, buf, size);
    } else {
        // LF becomes CR LF, in chunks that need no allocation.
        char out[8192];
        size_t used = 0;
        for (size_t i = 0; i < size && ok; ++i) {
            if (buf[i] == '\n')
                out[used++] = '\r';
            out[used++] = buf[i];
            if (used >= sizeof(out) - 1) {
                ok = writeAll(s, out, used);
                used = 0;
            }
        }
        if (ok && used)
            ok = writeAll(s, out, used);
    }
    if (!ok) {
        s->firstError = errno;
        return 0;
    }
    return static_cast<ssize_t>(size);
}

int streamClose(void* cookie)
{
    auto* s = static_cast<Stream*>(cookie);
    int error = s->firstError;
    if (::close(s->fd) != 0 && !error && errno != EINTR)
        error = errno;
    if (s->printer > 0) {
        g_printerError.clear();
        int status = finishPrintJob(s);
        // The queue refused the job, or lp could not run: lp's own words
        // tell why, better than any errno could.
        if (status < 0) {
            if (!error)
                error = EIO;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            g_printerError = printerFailure(s, status);
            error = EIO;
        }
    }
    delete s;
    if (error) {
        errno = error;
        return -1;
    }
    return 0;
}

// Starts `lp` for the default printer with a pipe as its standard input
// and another as its standard error, without a shell. Returns the first
// pipe's writing end (*says: the second's reading end), or -1 with errno set.
int startPrintJob(pid_t* pid, int* says)
{
    // A printer that ends the job early makes writes fail with EPIPE
    // instead of ending the program.
    struct sigaction old {};
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
    int fds[2], err[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        errno = e;
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    char lp[] = "lp", title[] = "-t", name[] = "Velko";
    char* argv[] = {lp, title, name, nullptr};
    int failed = posix_spawnp(pid, "lp", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    ::close(err[1]);
    if (failed != 0) {
        ::close(fds[1]);
        ::close(err[0]);
        errno = failed;
        return -1;
    }
    // Our ends wait for nothing: the writer polls both.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    *says = err[0];
    return fds[1];
}

int openFlags(const char* mode)
{
    int flags = O_CLOEXEC;
    bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'w':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        flags |= plus ? O_RDWR : O_RDONLY;
        break;
    }
    if (std::strchr(mode, 'x'))
        flags |= O_EXCL;
    return flags;
}

}  // namespace

namespace pmdos {

FILE* fopen(const char* name, const char* mode)
{
    if (!name || !mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    Target device = deviceOf(name);
    bool writeOnly = (mode[0] == 'w' || mode[0] == 'a') && !std::strchr(mode, '+');
    bool text = !std::strchr(mode, 'b');
    if (!writeOnly) {
        // Reading has no translation; the printer cannot be read.
        if (device.kind == Device::Printer) {
            errno = EACCES;
            return nullptr;
        }
        return std::fopen(device.kind == Device::Path ? device.path.c_str() : name, mode);
    }
    auto* s = new Stream;
    s->text = text;
    if (device.kind == Device::Printer)
        s->fd = startPrintJob(&s->printer, &s->printerSays);
    else if (device.kind == Device::Path)
        s->fd = ::open(device.path.c_str(), O_WRONLY | O_CLOEXEC);     // a device is never created
    else
        s->fd = ::open(name, openFlags(mode), 0666);
    if (s->fd < 0) {
        int err = errno;
        delete s;
        errno = err;
        return nullptr;
    }
    cookie_io_functions_t io{};
    io.write = streamWrite;
    io.close = streamClose;
    FILE* f = fopencookie(s, mode[0] == 'a' ? "a" : "w", io);
    if (!f) {
        int err = errno;
        ::close(s->fd);
        if (s->printerSays >= 0)
            ::close(s->printerSays);
        if (s->printer > 0)
            ::waitpid(s->printer, nullptr, 0);
        delete s;
        errno = err;
    }
    return f;
}

const char* printerError() { return g_printerError.c_str(); }

}  // namespace pmdos
