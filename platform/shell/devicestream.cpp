// Streams as the system opens them: its device names, and text mode that
// turns LF into CR LF. A written stream is a C library stream over our own
// write and close functions, so that every error keeps its errno.
#include "pmdos.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <strings.h>

#include <fcntl.h>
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
    bool text = false;
    int firstError = 0;
};

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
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
        ok = writeAll(s->fd, buf, size);
    } else {
        // LF becomes CR LF, in chunks that need no allocation.
        char out[8192];
        size_t used = 0;
        for (size_t i = 0; i < size && ok; ++i) {
            if (buf[i] == '\n')
                out[used++] = '\r';
            out[used++] = buf[i];
            if (used >= sizeof(out) - 1) {
                ok = writeAll(s->fd, out, used);
                used = 0;
            }
        }
        if (ok && used)
            ok = writeAll(s->fd, out, used);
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
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(s->printer, &status, 0)) < 0 && errno == EINTR) {
        }
        // The queue refused the job, or lp could not run.
        if (!error && (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
            error = EIO;
    }
    delete s;
    if (error) {
        errno = error;
        return -1;
    }
    return 0;
}

// Starts `lp` for the default printer with a pipe as its standard input,
// without a shell. Returns the pipe's writing end, or -1 with errno set.
int startPrintJob(pid_t* pid)
{
    // A printer that ends the job early makes writes fail with EPIPE
    // instead of ending the program.
    struct sigaction old {};
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    char lp[] = "lp", title[] = "-t", name[] = "Velko";
    char* argv[] = {lp, title, name, nullptr};
    int err = posix_spawnp(pid, "lp", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (err != 0) {
        ::close(fds[1]);
        errno = err;
        return -1;
    }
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
        s->fd = startPrintJob(&s->printer);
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
        if (s->printer > 0)
            ::waitpid(s->printer, nullptr, 0);
        delete s;
        errno = err;
    }
    return f;
}

}  // namespace pmdos
