/*
 * Repeats the current test in a child process without root's rights and turns the child's result
 * into expectations of this one. The child starts the same program with a filter for this one
 * test; there rerun() finds it is not root and returns runHere, so the body runs. It must be
 * called from within a running test, whose name it asks for.
 */
#include "support/unprivileged.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace unprivileged {

namespace {

// Looks in fixed directories instead of PATH; an empty string means not found.
std::string findTool(const char* name)
{
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
        std::string path = std::string(dir) + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

}  // namespace

Outcome rerun()
{
    if (geteuid() != 0)
        return Outcome::runHere;
    std::vector<std::string> args;
    if (std::string tool = findTool("setpriv"); !tool.empty())
        args = {tool, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    else if (std::string tool = findTool("runuser"); !tool.empty())
        args = {tool, "-u", "nobody", "--"};
    else
        return Outcome::impossible;
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return Outcome::impossible;
    // readlink writes no terminator, which is why one byte of exe was held back above.
    exe[n] = '\0';
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    args.push_back(exe);
    args.push_back(std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name());

    int out[2];
    if (pipe(out) != 0)
        return Outcome::impossible;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        (void)chdir("/");
        // Root's home and runtime directory are usually closed to another user, so the child gets
        // places it can write to.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HOME", "/tmp", 1);
        setenv("TMPDIR", "/tmp", 1);
        unsetenv("XDG_RUNTIME_DIR");
        // These pointers borrow the strings in args, which must stay unchanged until execv; the
        // closing null ends the list.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit keeps the copied process from running the parent's
        // exit handlers, and 127 fails the status check below.
        _exit(127);
    }
    // While the parent held a write end, read() would never report the end of output.
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t r; (r = read(out[0], buffer, sizeof(buffer))) != 0;)
        if (r > 0)
            output.append(buffer, size_t(r));
        else if (errno != EINTR)
            break;
    close(out[0]);
    int status = 0;
    // Waiting comes after reading: a child blocked on a full pipe could never exit.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as an unprivileged user:\n" << output;
    // A test that skipped there, or was not found, showed nothing.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    return Outcome::ranAsUser;
}

}  // namespace unprivileged
