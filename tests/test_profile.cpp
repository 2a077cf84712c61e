// Profile services on real INI files in a fresh temporary directory.
#include "platform/pmshl.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets its own fixture object and with it its own directory, which QTemporaryDir removes
// at the end.
class ProfileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // The profile calls take a char path, so the name is converted to the encoding the file system
    // uses.
    std::string path(const char* name = "velko.ini") const
    {
        return QFile::encodeName(dir.filePath(QString::fromUtf8(name))).toStdString();
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on,
    // marked as failed.
    void writeFile(const std::string& file, const QByteArray& bytes) const
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A missing file and an empty one both read as an empty array, so a test that must tell them
    // apart asks QFile::exists() as well.
    QByteArray readFile(const std::string& file) const
    {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Handle 0 means failure. This is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    HINI open(const std::string& file)
    {
        const HINI hini = PrfOpenProfile(1, file.c_str());
        EXPECT_NE(hini, 0u) << file;
        return hini;
    }
};

// Asks for the size first and then reads into a buffer of just that size. An absent key gives an
// empty vector, and so does a stored empty value: callers that care query the size themselves.
std::vector<char> queryData(HINI hini, const char* app, const char* key)
{
    ULONG size = 0;
    if (!PrfQueryProfileSize(hini, app, key, &size))
        return {};
    std::vector<char> data(size);
    EXPECT_TRUE(PrfQueryProfileData(hini, app, key, data.data(), &size));
    EXPECT_EQ(size, data.size());
    return data;
}

}  // namespace

TEST_F(ProfileTest, OpenCreatesMissingFileEmpty)
{
    const std::string file = path();
    ASSERT_FALSE(QFile::exists(QString::fromStdString(file)));
    const HINI hini = open(file);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    EXPECT_EQ(readFile(file), QByteArray());
    EXPECT_TRUE(PrfCloseProfile(hini));
    // Closing a profile to which nothing was written must not add anything to the file either.
    EXPECT_EQ(readFile(file), QByteArray());
}

TEST_F(ProfileTest, OpenFailsWhenFileCannotBeCreatedOrRead)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("adir")));
    // In turn: a folder that does not exist, a path that is a directory, and an empty name.
    for (const std::string& file : {path("missing/velko.ini"), path("adir"), std::string()})
        EXPECT_EQ(PrfOpenProfile(1, file.c_str()), 0u) << file;
    EXPECT_EQ(PrfOpenProfile(1, nullptr), 0u);
}

TEST_F(ProfileTest, OpenFailsOnUnreadableFile)
{
    // Permission bits do not stop root from reading, so the check means something only for an
    // ordinary user.
    RUN_UNPRIVILEGED();
    const std::string file = path();
    writeFile(file, "[Profile]\nVersion=1\n");
    // An empty permission set takes every right away, the owner's too. The content is valid, so
    // only the missing right can make the open fail.
    QFile::setPermissions(QString::fromStdString(file), QFileDevice::Permissions());
    EXPECT_EQ(PrfOpenProfile(1, file.c_str()), 0u);
}

TEST_F(ProfileTest, BinaryDataRoundTripsByteExact)
{
    QByteArray all;
    // Every byte value once, among them NUL, newline, quote and backslash, which a text file
    // cannot hold as they are.
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    const LONG one = 1;
    const struct {
        const char* key;
        QByteArray bytes;
    } cases[] = {
        {"All", all},
        {"Empty", QByteArray("", 0)},
        {"Headline", QByteArray(reinterpret_cast<const char*>(&one), 4)},
        {"Zeros", QByteArray(88, '\0')},
    };

    const std::string file = path();
    HINI hini = open(file);
    for (const auto& c : cases)
        EXPECT_TRUE(PrfWriteProfileData(hini, "Notelist", c.key, c.bytes.constData(), c.bytes.size()));
    // Closed and opened again, so that the values compared below have been through the file.
    ASSERT_TRUE(PrfCloseProfile(hini));
    // The mark that QSettings puts before binary values in an INI file.
    EXPECT_TRUE(readFile(file).contains("@ByteArray("));

    hini = open(file);
    for (const auto& c : cases) {
        // Starts at a wrong value, so that the size 0 of the "Empty" entry is seen to be written
        // and not just left over.
        ULONG size = 12345;
        ASSERT_TRUE(PrfQueryProfileSize(hini, "Notelist", c.key, &size)) << c.key;
        EXPECT_EQ(size, ULONG(c.bytes.size())) << c.key;
        const std::vector<char> data = queryData(hini, "Notelist", c.key);
        EXPECT_EQ(QByteArray(data.data(), data.size()), c.bytes) << c.key;
    }
    EXPECT_TRUE(PrfCloseProfile(hini));
}

TEST_F(ProfileTest, StringsRoundTripAsText)
{
    // Texts that mean something to the INI format or to QSettings: commas, quotes, outer spaces, a
    // group header, the mark of binary values. The last one is not valid UTF-8 and must still come
    // back byte for byte.
    const char* const texts[] = {
        "velko.txt", "a, b", "a,b,c", "\"quoted\"", "it's", "  spaces  ", "x=y", "semi;colon",
        "Grüße ✓ 日本", "", "@ByteArray(x)", "OS/2 Warp", "back\\slash", "tab\tand\nline",
        "[Group]", "\xff\xfe not UTF-8 \xc3",
    };
    const std::string file = path();
    HINI hini = open(file);
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_TRUE(PrfWriteProfileString(hini, "Find", ("K" + std::to_string(i)).c_str(), texts[i]));
    ASSERT_TRUE(PrfCloseProfile(hini));

    const QByteArray contents = readFile(file);
    // Ordinary text, accented letters included, stays legible in the file and is not stored in the
    // binary form.
    EXPECT_TRUE(contents.contains("K0=velko.txt\n")) << contents.constData();
    EXPECT_TRUE(contents.contains("Grüße ✓ 日本")) << contents.constData();

    hini = open(file);
    for (size_t i = 0; i < std::size(texts); ++i) {
        const std::string key = "K" + std::to_string(i);
        const std::string text = texts[i];
        ULONG size = 0;
        ASSERT_TRUE(PrfQueryProfileSize(hini, "Find", key.c_str(), &size)) << text;
        // Sizes of strings count the closing NUL: "velko.txt" has 9 characters and reports 10, the
        // empty string reports 1.
        EXPECT_EQ(size, text.size() + 1) << text;

        std::vector<char> buffer(size + 8, 'X');
        // A buffer of exactly the reported size holds the whole text, and the result counts the
        // NUL as well.
        EXPECT_EQ(PrfQueryProfileString(hini, "Find", key.c_str(), "dflt", buffer.data(), size), size);
        EXPECT_EQ(std::string(buffer.data()), text);

        const std::vector<char> data = queryData(hini, "Find", key.c_str());
        // Read as data, a string brings its NUL along, so both ways of reading agree on the
        // length.
        EXPECT_EQ(std::string(data.data(), data.size()), text + '\0');
    }
    EXPECT_TRUE(PrfCloseProfile(hini));
}

TEST_F(ProfileTest, HandWrittenValueWithCommasReadsAsOneText)
{
    const std::string file = path();
    writeFile(file, "[Find]\nText=a, b\nList=x,y\n");
    const HINI hini = open(file);
    char buffer[32];
    // Four characters and the NUL. The comma does not cut the value off at "a".
    EXPECT_EQ(PrfQueryProfileString(hini, "Find", "Text", nullptr, buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "a, b");
    // QSettings splits the value and keeps no raw form: rejoined with ", ".
    PrfQueryProfileString(hini, "Find", "List", nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "x, y");
    EXPECT_TRUE(PrfCloseProfile(hini));
}

TEST_F(ProfileTest, KeysAreCaseSensitiveAndNullValueDeletes)
{
    const HINI hini = open(path());
    const LONG value = 7;
    ULONG size = 0;
    EXPECT_FALSE(PrfQueryProfileSize(hini, "Print", "Style", &size));
    EXPECT_TRUE(PrfWriteProfileData(hini, "Print", "Style", &value, 4));
    // Differs from the key above only in case and must not replace it: afterwards one has 4 bytes
    // and the other 6, "lower" with its NUL.
    EXPECT_TRUE(PrfWriteProfileString(hini, "Print", "style", "lower"));
    EXPECT_TRUE(PrfQueryProfileSize(hini, "Print", "Style", &size));
    EXPECT_EQ(size, 4u);
    EXPECT_TRUE(PrfQueryProfileSize(hini, "Print", "style", &size));
    EXPECT_EQ(size, 6u);
    // The application name is case-sensitive too.
    EXPECT_FALSE(PrfQueryProfileSize(hini, "print", "Style", &size));

    // A null pointer deletes the key whatever length is passed with it.
    EXPECT_TRUE(PrfWriteProfileData(hini, "Print", "Style", nullptr, 4));
    EXPECT_TRUE(PrfWriteProfileString(hini, "Print", "style", nullptr));
    EXPECT_FALSE(PrfQueryProfileSize(hini, "Print", "Style", &size));
    EXPECT_FALSE(PrfQueryProfileSize(hini, "Print", "style", &size));
    char buffer[4] = "abc";
    size = sizeof buffer;
    EXPECT_FALSE(PrfQueryProfileData(hini, "Print", "Style", buffer, &size));
    EXPECT_TRUE(PrfCloseProfile(hini));
}

TEST_F(ProfileTest, QueriesNeverOverrunTheBuffer)
{
    const HINI hini = open(path());
    ASSERT_TRUE(PrfWriteProfileString(hini, "Find", "Text", "abcdef"));
    ASSERT_TRUE(PrfWriteProfileData(hini, "Find", "Data", "0123456789", 10));
    // The result counts the bytes stored, NUL included: a cb of 4 leaves room for "abc" and its
    // NUL, so "abcdef" gives 4. With cb 0 nothing is written. An absent key without a default
    // gives 0 but still stores an empty string.
    const struct {
        const char* key;
        const char* defaultText;
        ULONG cb;
        ULONG result;
        const char* text;  // null: buffer untouched
    } cases[] = {
        {"Text", "dflt", 0, 0, nullptr},
        {"Text", "dflt", 1, 1, ""},
        {"Text", "dflt", 4, 4, "abc"},
        {"Text", "dflt", 7, 7, "abcdef"},
        {"Text", "dflt", 20, 7, "abcdef"},
        {"Data", nullptr, 5, 5, "0123"},
        {"Absent", "dflt", 3, 3, "df"},
        {"Absent", "dflt", 20, 5, "dflt"},
        {"Absent", nullptr, 20, 0, ""},
    };
    for (const auto& c : cases) {
        char buffer[24];
        // The filler makes each byte that was written visible afterwards.
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(PrfQueryProfileString(hini, "Find", c.key, c.defaultText, buffer, c.cb), c.result)
            << c.key << " cb " << c.cb;
        if (c.text != nullptr) {
            EXPECT_STREQ(buffer, c.text) << c.key << " cb " << c.cb;
        }
        // What the text and its NUL take up. All bytes behind it must still be filler, even those
        // within cb: "abcdef" with a cb of 20 uses 7 and leaves the other 17 of the 24 alone.
        const size_t used = c.text != nullptr ? std::strlen(c.text) + 1 : 0;
        for (size_t i = used; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'X') << c.key << " cb " << c.cb << " at " << i;
    }

    char data[12];
    std::memset(data, 'X', sizeof data);
    // Data is cut to the size passed in and gets no NUL: three bytes of "0123456789" arrive and
    // the fourth stays filler.
    ULONG size = 3;
    EXPECT_TRUE(PrfQueryProfileData(hini, "Find", "Data", data, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(data, sizeof data), "012XXXXXXXXX");
    // The same holds for a string read as data. The buffer still has "012" from the call before,
    // which the four new bytes cover.
    size = 4;
    EXPECT_TRUE(PrfQueryProfileData(hini, "Find", "Text", data, &size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(data, sizeof data), "abcdXXXXXXXX");
    EXPECT_TRUE(PrfCloseProfile(hini));
}

TEST_F(ProfileTest, QueryIntReadsLeadingDecimalNumber)
{
    const HINI hini = open(path());
    const struct {
        const char* text;  // null: key absent
        LONG expected;
    } cases[] = {
        {"1", 1}, {"2", 2}, {"abc", 0}, {"", 0}, {"42x", 42}, {"-7", -7}, {nullptr, 99},
    };
    for (const auto& c : cases) {
        // For the last case the text is null, which deletes the key left by the case before; only
        // then does the default of 99 come back.
        PrfWriteProfileString(hini, "Profile", "Version", c.text);
        // A key that exists but does not begin with a number gives 0, not the default.
        EXPECT_EQ(PrfQueryProfileInt(hini, "Profile", "Version", 99), c.expected)
            << (c.text ? c.text : "(absent)");
    }
    EXPECT_TRUE(PrfCloseProfile(hini));
}

TEST_F(ProfileTest, WriteLeavesOtherApplicationsAndKeysAlone)
{
    const std::string file = path();
    writeFile(file, "[Other]\nKeep=value\n\n[Print]\nStyle=old\nUntouched=yes\n");
    HINI hini = open(file);
    const LONG one = 1;
    EXPECT_TRUE(PrfWriteProfileData(hini, "Print", "Style", &one, 4));
    EXPECT_TRUE(PrfWriteProfileString(hini, "Profile", "Version", "1"));
    ASSERT_TRUE(PrfCloseProfile(hini));

    // Read back through QSettings directly, after the close, so that the check does not depend on
    // the calls under test.
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    EXPECT_EQ(settings.value("Other/Keep").toString(), "value");
    EXPECT_EQ(settings.value("Print/Untouched").toString(), "yes");
    // The old text is replaced by the four bytes of the LONG, lowest byte first.
    EXPECT_EQ(settings.value("Print/Style").toByteArray(), QByteArray("\1\0\0\0", 4));
    EXPECT_EQ(settings.value("Profile/Version").toString(), "1");
}

TEST_F(ProfileTest, DamagedFileIsRefusedAndLeftUnchanged)
{
    // A group header without its bracket, binary bytes, and a line without an equals sign after
    // valid ones. The second has its length given because it begins with a NUL, which would
    // otherwise end it at once.
    const QByteArray damaged[] = {
        QByteArray("[unclosed\nVersion=1\n"),
        QByteArray("\x00\x01\x02\xff\xfe\x80 junk\n\x7f", 12),
        QByteArray("[Profile]\nVersion=1\na line without a value\n"),
    };
    for (const QByteArray& contents : damaged) {
        const std::string file = path();
        writeFile(file, contents);
        EXPECT_EQ(PrfOpenProfile(1, file.c_str()), 0u) << contents.toHex().constData();
        // Refusing is not enough: the user's file must keep its bytes, so that it can still be
        // repaired by hand.
        EXPECT_EQ(readFile(file), contents);
    }
}

TEST_F(ProfileTest, ValueOfUnexpectedFormReadsSafely)
{
    const std::string file = path();
    writeFile(file,
              "[Print]\nStyle=hello\nHeadline=@ByteArray(\\x1\\0\\0\\0)\nRect=@Rect(1 2 3 4)\n"
              "Sub\\Key=1\nBroken=@ByteArray(\n[Find]\nText=@ByteArray(abc)\n");
    const HINI hini = open(file);

    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    ULONG size = 4;
    // Style is plain text, yet it can be read as data; four bytes of room take "hell" out of
    // "hello".
    EXPECT_TRUE(PrfQueryProfileData(hini, "Print", "Style", buffer, &size));
    EXPECT_EQ(std::string(buffer, size), "hell");
    // The value is there, but its first byte is 1 and not a digit, so the answer is 0 and not the
    // default of 5.
    EXPECT_EQ(PrfQueryProfileInt(hini, "Print", "Headline", 5), 0);
    // Bytes stored without a NUL get one when read as a string: three characters and the NUL make
    // 4.
    EXPECT_EQ(PrfQueryProfileString(hini, "Find", "Text", nullptr, buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "abc");
    // No byte form (a rectangle) or a group rather than a value: absent.
    EXPECT_FALSE(PrfQueryProfileSize(hini, "Print", "Rect", &size));
    // The line Sub\Key=1 makes Sub a group inside Print, so Sub alone has no value.
    EXPECT_FALSE(PrfQueryProfileSize(hini, "Print", "Sub", &size));
    // An unterminated @ByteArray( is plain text.
    EXPECT_TRUE(PrfQueryProfileSize(hini, "Print", "Broken", &size));
    // The 11 characters of "@ByteArray(" and the NUL.
    EXPECT_EQ(size, 12u);
    EXPECT_TRUE(PrfCloseProfile(hini));
}

TEST_F(ProfileTest, HandlesAreIndependentAndDieAtClose)
{
    const HINI a = open(path("a.ini"));
    const HINI b = open(path("b.ini"));
    EXPECT_NE(a, b);
    // Written to one profile only; the same application and key in the other must stay absent.
    EXPECT_TRUE(PrfWriteProfileString(a, "Find", "Text", "in a"));
    ULONG size = 0;
    EXPECT_FALSE(PrfQueryProfileSize(b, "Find", "Text", &size));
    EXPECT_TRUE(PrfCloseProfile(a));
    EXPECT_TRUE(PrfCloseProfile(b));

    // Zero was never a handle and the other two are closed. Each call must fail on them, and the
    // integer query falls back to its default.
    for (const HINI stale : {HINI(0), a, b}) {
        EXPECT_FALSE(PrfCloseProfile(stale));
        EXPECT_FALSE(PrfWriteProfileString(stale, "Find", "Text", "x"));
        EXPECT_FALSE(PrfQueryProfileSize(stale, "Find", "Text", &size));
        EXPECT_EQ(PrfQueryProfileInt(stale, "Find", "Text", 3), 3);
    }
}

TEST_F(ProfileTest, CloseReportsAWriteThatCannotReachTheDisk)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("gone")));
    const HINI hini = open(path("gone/velko.ini"));
    // The write itself succeeds, since the folder is still there; it is the close that has to
    // report the loss.
    EXPECT_TRUE(PrfWriteProfileString(hini, "Profile", "Version", "1"));
    // A plain file where the directory was: the profile cannot be written.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
    // With a file in its place the path cannot be opened and the folder cannot be made again, not
    // even by root.
    writeFile(path("gone"), "not a directory");
    EXPECT_FALSE(PrfCloseProfile(hini));
}
