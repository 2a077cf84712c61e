/*
 * Gives each test a directory, a state directory and a message box answer of its own. SetUp
 * changes state of the whole process (environment, current directory, box handler), so a derived
 * fixture must run it before its own set-up; TearDown takes back the handler and the directory and
 * belongs last. The file helpers build absolute paths through path(), so they work even if a test
 * changes directory.
 */
#include "support/tempdir.h"

#include "platform/automation/automation.h"
#include "platform/pmstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

void TempDirTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(stateDir_.isValid());
    qputenv("XDG_STATE_HOME", stateDir_.path().toLocal8Bit());
    char buf[4096];
    // The text is copied into oldCwd_, so buf may go out of scope; if getcwd fails, TearDown
    // returns to the root instead.
    oldCwd_ = getcwd(buf, sizeof(buf)) ? buf : "/";
    ASSERT_EQ(chdir(dir_.path().toLocal8Bit().constData()), 0);
    pmauto::clearMessageBoxes();
    pmauto::onMessageBox([](const pmauto::MessageBoxSeen&) { return ULONG(1); });
}

void TempDirTest::TearDown()
{
    pmauto::onMessageBox(nullptr);
    (void)chdir(oldCwd_.c_str());
}

std::string TempDirTest::path(const std::string& name) const
{
    return (dir_.path() + "/" + QString::fromStdString(name)).toStdString();
}

QByteArray TempDirTest::readFile(const std::string& name) const
{
    QFile f(QString::fromStdString(path(name)));
    // A missing file and an empty one both give an empty array; exists() tells them apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TempDirTest::writeFile(const std::string& name, const QByteArray& bytes) const
{
    QFile f(QString::fromStdString(path(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::string TempDirTest::deletedNotesPath() const
{
    return pmstate::fileFor(dir_.path().toStdString(), "deleted");
}

bool TempDirTest::exists(const std::string& name) const
{
    return QFileInfo::exists(QString::fromStdString(path(name)));
}

std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    // Bytes are compared before sizes: "ab" and "abc" agree over two bytes and give "sizes 2 vs
    // 3".
    qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return "differ at byte " + std::to_string(i) + ": " + std::to_string(uint8_t(a[i])) + " vs "
                + std::to_string(uint8_t(b[i]));
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    return "equal";
}

void TempDirTest::emptyDir() const
{
    QDir d(dir_.path());
    // Directories are not listed, so subdirectories and their contents stay.
    for (const QString& f : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        d.remove(f);
}
