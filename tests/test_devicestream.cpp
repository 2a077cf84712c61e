// The system's streams: text mode, device names, the printer through lp,
// and errors that keep their errno.
#include "support/mountns.h"
#include "support/tempdir.h"

#include "platform/pmdos.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include <sys/mount.h>

namespace {

class DeviceStreamTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        const char* p = std::getenv("PATH");
        oldPath_ = p ? p : "";
    }
    void TearDown() override
    {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("LP_EXIT");
        TempDirTest::TearDown();
    }

    // An lp of our own, first on the PATH: it keeps its standard input and
    // its arguments in the test's directory and exits with $LP_EXIT.
    void fakeLp(const char* body = "printf '%s\\n' \"$@\" > \"$LP_DIR/args\"; cat > \"$LP_DIR/job\"; exit ${LP_EXIT:-0}")
    {
        QDir(dir_.path()).mkdir("bin");
        std::string script = std::string("#!/bin/sh\n") + body + "\n";
        writeFile("bin/lp", QByteArray::fromStdString(script));
        QFile::setPermissions(QString::fromStdString(path("bin/lp")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("PATH", (path("bin") + ":" + oldPath_).c_str(), 1);
        setenv("LP_DIR", dir_.path().toLocal8Bit().constData(), 1);
    }

    static int writeAndClose(FILE* f, const std::string& text)
    {
        std::fputs(text.c_str(), f);
        return std::fclose(f);
    }

    std::string oldPath_;
};

TEST_F(DeviceStreamTest, TextModeTurnsLineFeedsIntoCrLf)
{
    struct Case {
        const char* mode;
        const char* text;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"w", "a\nb\n\n", "old", "a\r\nb\r\n\r\n"},
        {"wb", "a\nb\n\n", "old", "a\nb\n\n"},
        {"a", "c\n", "old", "oldc\r\n"},
        {"w", "", "old", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        writeFile("f.txt", c.before);
        FILE* f = pmdos::fopen("f.txt", c.mode);
        ASSERT_TRUE(f);
        EXPECT_EQ(writeAndClose(f, c.text), 0);
        EXPECT_EQ(readFile("f.txt"), c.after);
    }
    // Long texts go out whole, in any number of writes.
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "line\n";
    FILE* f = pmdos::fopen("big.txt", "w");
    ASSERT_TRUE(f);
    EXPECT_EQ(writeAndClose(f, big), 0);
    EXPECT_EQ(readFile("big.txt"), QByteArray("line\r\n").repeated(20000));
}

TEST_F(DeviceStreamTest, DeviceNamesInAnyCaseAreDevices)
{
    for (const char* name : {"NUL", "nul", "nUl"}) {
        SCOPED_TRACE(name);
        FILE* f = pmdos::fopen(name, "w");
        ASSERT_TRUE(f);
        EXPECT_EQ(writeAndClose(f, "gone\n"), 0);
    }
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
    // With a directory the name is a file.
    FILE* f = pmdos::fopen("./nul", "w");
    ASSERT_TRUE(f);
    EXPECT_EQ(writeAndClose(f, "kept\n"), 0);
    EXPECT_EQ(readFile("nul"), QByteArray("kept\r\n"));
    // A name like a device's is a file.
    f = pmdos::fopen("PRN.txt", "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    EXPECT_TRUE(exists("PRN.txt"));
}

TEST_F(DeviceStreamTest, ParallelPortsAreTheLpDevices)
{
    for (int n = 1; n <= 3; ++n) {
        std::string dev = "/dev/lp" + std::to_string(n - 1);
        if (QFile::exists(QString::fromStdString(dev)))
            continue;   // a real port: not ours to write to
        std::string name = "lpt" + std::to_string(n);
        errno = 0;
        EXPECT_EQ(pmdos::fopen(name.c_str(), "w"), nullptr) << name;
        EXPECT_EQ(errno, ENOENT) << name;
        EXPECT_FALSE(exists(name));
    }
}

// In a private /dev of its own (a tmpfs in a mount namespace), each port
// name writes to its own device file.
TEST_F(DeviceStreamTest, EachParallelPortWritesItsOwnDevice)
{
    std::string why;
    if (!mountns::enterPrivate(&why))
        GTEST_SKIP() << why;
    if (mount("velko-dev", "/dev", "tmpfs", 0, "mode=0755") != 0)
        GTEST_SKIP() << "a tmpfs over /dev is refused: " << std::strerror(errno);
    for (int n = 0; n < 3; ++n) {
        std::string dev = "/dev/lp" + std::to_string(n);
        std::FILE* f = std::fopen(dev.c_str(), "w");
        ASSERT_TRUE(f) << dev;
        std::fclose(f);
    }
    for (int n = 1; n <= 3; ++n) {
        std::string name = "LPT" + std::to_string(n);
        FILE* f = pmdos::fopen(name.c_str(), "w");
        EXPECT_TRUE(f) << name;
        if (f) {
            EXPECT_EQ(writeAndClose(f, name + "\n"), 0);
        }
    }
    QByteArray got[3];
    for (int n = 0; n < 3; ++n) {
        QFile dev(QString("/dev/lp%1").arg(n));
        if (dev.open(QIODevice::ReadOnly))
            got[n] = dev.readAll();
    }
    mountns::unmount("/dev");
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(got[n], QByteArray("LPT") + QByteArray::number(n + 1) + "\r\n") << "/dev/lp" << n;
    EXPECT_TRUE(QFile::exists("/dev/null")) << "the real /dev is back";
}

// Text mode doubles a line feed into a work buffer; a line feed on either
// side of that buffer's end, in one write or through the C library's
// buffer, comes out once and whole (a sanitizer build sees any overrun).
TEST_F(DeviceStreamTest, LineFeedsAtTheWorkBufferEdgeComeOutWhole)
{
    for (bool unbuffered : {true, false}) {
        for (size_t at = 8180; at <= 8200; ++at) {
            SCOPED_TRACE(std::string(unbuffered ? "unbuffered, " : "buffered, ") + "LF at " + std::to_string(at));
            std::string text(at, 'x');
            text += "\n\n";
            text += std::string(9000, 'y');
            text += "\n";
            QByteArray want = QByteArray(at, 'x') + "\r\n\r\n" + QByteArray(9000, 'y') + "\r\n";
            FILE* f = pmdos::fopen("edge.txt", "w");
            ASSERT_TRUE(f);
            if (unbuffered)
                std::setvbuf(f, nullptr, _IONBF, 0);
            EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
            EXPECT_EQ(std::fclose(f), 0);
            EXPECT_EQ(readFile("edge.txt"), want);
        }
    }
}

TEST_F(DeviceStreamTest, ThePrinterGetsTheTextOnLpsStandardInput)
{
    fakeLp();
    FILE* f = pmdos::fopen("Prn", "w");
    ASSERT_TRUE(f);
    EXPECT_EQ(writeAndClose(f, "--- Note #1 ---\nhello\n\n"), 0);
    EXPECT_EQ(readFile("job"), QByteArray("--- Note #1 ---\r\nhello\r\n\r\n"));
    EXPECT_EQ(readFile("args"), QByteArray("-t\nVelko\n"));
}

TEST_F(DeviceStreamTest, ErrorsKeepTheSystemsReason)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* name;
        int openErrno;      // 0: the open succeeds
        int closeErrno;     // 0: so does the close
    };
    const Case cases[] = {
        {"disk full", [] {}, "/dev/full", 0, ENOSPC},
        {"missing directory", [] {}, "nodir/f.txt", ENOENT, 0},
        {"no lp", [this] { setenv("PATH", path("").c_str(), 1); }, "PRN", ENOENT, 0},
        {"queue refuses the job", [this] { fakeLp(); setenv("LP_EXIT", "1", 1); }, "PRN", 0, EIO},
        {"lp ends without reading", [this] { fakeLp("exit 0"); }, "PRN", 0, EPIPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        errno = 0;
        FILE* f = pmdos::fopen(c.name, "w");
        if (c.openErrno) {
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(errno, c.openErrno);
            continue;
        }
        ASSERT_TRUE(f);
        // Enough to fill any pipe, so that a reader that is gone shows.
        for (int i = 0; i < 4096; ++i)
            std::fputs("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde\n", f);
        errno = 0;
        EXPECT_EQ(std::fclose(f), EOF);
        EXPECT_EQ(errno, c.closeErrno);
        unsetenv("LP_EXIT");
        setenv("PATH", oldPath_.c_str(), 1);
    }
}

TEST_F(DeviceStreamTest, WhatLpSaysOnItsStandardErrorIsKeptForTheUser)
{
    struct Case {
        const char* what;
        const char* body;
        int closeResult;
        const char* said;   // pmdos::printerError() after the close
    };
    const Case cases[] = {
        {"a refusal", "cat > \"$LP_DIR/job\"; echo 'lp: The printer or class does not exist.' >&2; exit 1", EOF,
         "lp: The printer or class does not exist."},
        // An lp that fills its standard error before it reads the job: the
        // job still goes out, nothing waits for ever.
        {"a flood before the job",
         "head -c 300000 /dev/zero | tr '\\0' x >&2; echo >&2; cat > \"$LP_DIR/job\"; exit 2", EOF, nullptr},
        // A process lp leaves behind with its standard error open is not
        // waited for.
        {"a process left behind", "cat > \"$LP_DIR/job\"; (sleep 3; touch \"$LP_DIR/late\") >&2 & exit 4", EOF,
         "lp ended with status 4 without saying why."},
        {"taken", "cat > \"$LP_DIR/job\"; echo 'request id is x-1' >&2", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(path("job").c_str());
        fakeLp(c.body);
        FILE* f = pmdos::fopen("PRN", "w");
        ASSERT_TRUE(f);
        std::string job;
        for (int i = 0; i < 2000; ++i)
            job += "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde\n";
        EXPECT_EQ(writeAndClose(f, job), c.closeResult);
        EXPECT_FALSE(exists("late")) << "the close waited for what lp left behind";
        EXPECT_EQ(readFile("job").size(), qsizetype(job.size() + 2000));
        if (c.said)
            EXPECT_STREQ(pmdos::printerError(), c.said);
        else
            EXPECT_EQ(std::string(pmdos::printerError()), std::string(240, 'x') + "...");   // a line for a box
    }
}

}  // namespace
