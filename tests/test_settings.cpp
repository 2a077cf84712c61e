// The settings registry against real profile files.
#include "support/tempdir.h"

#include "app/appprofile.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/windowdata.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"

#include <QSettings>

#include <cstring>

namespace {

// Drives AppProfile against a real velko.ini and checks both what the getters return and what ends
// up in the file. A test prepares the file with the Prf calls or as raw bytes, builds a profile
// through start(), and deletes it before reading the file or starting again, because the file is
// judged only after that delete. Message boxes are recorded by pmauto rather than answered by
// hand, so a test that judges the boxes of a later start clears the record first.
class SettingsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // store() and storeString() pass this handle to PrfOpenProfile, so it has to be set before
        // a test body runs.
        g_hab = WinInitialize(0);
    }

    // The caller owns the profile and must delete it. The 1 is the version a file must carry for
    // its values to be used.
    static AppProfile* start() { return new AppProfile(g_settingItems, "velko.ini", 1); }

    // Writes raw values the way another program (or an older Velko) would.
    static void store(const char* app, const char* key, const QByteArray& data)
    {
        HINI h = PrfOpenProfile(g_hab, "velko.ini");
        // A failed ASSERT leaves only this helper, not the test that called it, and it compiles
        // only in a function returning void.
        ASSERT_NE(h, 0u);
        PrfWriteProfileData(h, app, key, data.constData(), data.size());
        PrfCloseProfile(h);
    }
    static void storeString(const char* app, const char* key, const char* text)
    {
        HINI h = PrfOpenProfile(g_hab, "velko.ini");
        ASSERT_NE(h, 0u);
        PrfWriteProfileString(h, app, key, text);
        PrfCloseProfile(h);
    }

    // Comparing the whole list with a one-element vector checks the number of boxes and the title
    // in one step.
    std::vector<std::string> boxTitles() const
    {
        std::vector<std::string> t;
        for (auto& b : pmauto::messageBoxes())
            t.push_back(b.title);
        return t;
    }
};

// Section and key of each setting expected in the file; the first test joins them to paths such as
// "Print/Style". A setting without a row here is not looked for.
const char* const kAllKeys[][2] = {
    {"Print", "Style"}, {"Print", "Filename"}, {"Print", "Device"}, {"Print", "Headline"},
    {"Find", "Text"}, {"Find", "Replace"}, {"Find", "Replacetext"}, {"Find", "CaseSensitive"},
    {"Notelist", "WD"}, {"Notelist", "WD2"},
};

TEST_F(SettingsTest, FirstStartShowsNoBoxAndWritesVersionAndAllSettings)
{
    ASSERT_FALSE(exists("velko.ini"));
    Profile* p = start();
    EXPECT_TRUE(pmauto::messageBoxes().empty());
    ULONG size = 0;
    const void* wd = p->getData(SET_NOTELIST_WD, &size);
    ASSERT_NE(wd, nullptr);
    EXPECT_EQ(size, 88u);
    EXPECT_EQ(std::memcmp(wd, &g_defaultWindowData, 88), 0);
    EXPECT_STREQ(p->getString(SET_PRINT_FILENAME), "velko.txt");
    EXPECT_STREQ(p->getString(SET_FIND_REPLACETEXT), "OS/2 Warp");
    EXPECT_EQ(p->getFlag(SET_PRINT_HEADLINE), 1);
    delete p;

    // QSettings reads the file without going through the profile under test, and only after the
    // delete above.
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Profile/Version").toString(), "1");
    for (auto& k : kAllKeys)
        EXPECT_TRUE(ini.contains(QString("%1/%2").arg(k[0], k[1]))) << k[0] << "/" << k[1];
    EXPECT_EQ(ini.value("Find/Text").toString(), "Windows");

    // The next start loads what the first one wrote, without a box.
    pmauto::clearMessageBoxes();
    // Built and deleted at once: only the boxes shown on the way matter here.
    delete start();
    EXPECT_TRUE(pmauto::messageBoxes().empty());
}

TEST_F(SettingsTest, ChangedSettingsComeBackAtTheNextStart)
{
    Profile* p = start();
    p->setString(SET_FIND_TEXT, "needle");
    p->setFlag(SET_FIND_CASESENSITIVE, 1);
    p->setNumber(SET_PRINT_DEVICE, 3);
    // Starts from a copy of the defaults, so only the position and the font differ from what an
    // untouched block would give back.
    WindowData wd = g_defaultWindowData;
    wd.swp.x = 321;
    std::strcpy(wd.fontNameSize, "10.Courier");
    p->setData(SET_NOTELIST_WD2, &wd, sizeof(wd));
    delete p;

    // The first profile is gone, so these values can only come from the file.
    p = start();
    EXPECT_STREQ(p->getString(SET_FIND_TEXT), "needle");
    EXPECT_EQ(p->getFlag(SET_FIND_CASESENSITIVE), 1);
    EXPECT_EQ(p->getNumber(SET_PRINT_DEVICE), 3);
    ULONG size = 0;
    auto* got = static_cast<const WindowData*>(p->getData(SET_NOTELIST_WD2, &size));
    ASSERT_EQ(size, 88u);
    EXPECT_EQ(got->swp.x, 321);
    EXPECT_STREQ(got->fontNameSize, "10.Courier");
    delete p;
}

TEST_F(SettingsTest, OtherVersionShowsBoxUsesDefaultsAndIsRewritten)
{
    // Another number, a text that is no number, and zero: each must count as a version other than
    // 1.
    for (const char* version : {"2", "abc", "0"}) {
        SCOPED_TRACE(version);
        std::remove("velko.ini");
        storeString("Profile", "Version", version);
        storeString("Find", "Text", "stored");
        // No setting of the registry uses this section, so the rewrite must leave it as it is.
        storeString("Other", "Key", "kept");
        pmauto::clearMessageBoxes();

        Profile* p = start();
        ASSERT_EQ(boxTitles(), std::vector<std::string>{"INI-FILE VERSION ERROR"});
        EXPECT_NE(pmauto::messageBoxes()[0].text.find("(\"velko.ini\")"), std::string::npos);
        EXPECT_EQ(pmauto::messageBoxes()[0].style, 0x4040u);
        // The file holds "stored", but with the wrong version the default has to win.
        EXPECT_STREQ(p->getString(SET_FIND_TEXT), "Windows");
        delete p;

        QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
        EXPECT_EQ(ini.value("Profile/Version").toString(), "1");
        EXPECT_EQ(ini.value("Find/Text").toString(), "Windows");
        EXPECT_EQ(ini.value("Other/Key").toString(), "kept");
    }
}

TEST_F(SettingsTest, StoredValuesOfTheWrongSizeGiveTheDefault)
{
    // Sizes just beside or far from the right one: a window block has 88 bytes, so 87 and 89 must
    // both be refused.
    struct Case {
        const char* app;
        const char* key;
        int bytes;
    } cases[] = {
        {"Print", "Headline", 2}, {"Print", "Headline", 8}, {"Print", "Style", 0},
        {"Notelist", "WD", 87}, {"Notelist", "WD", 89}, {"Notelist", "WD2", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.app) + "/" + c.key + " " + std::to_string(c.bytes));
        std::remove("velko.ini");
        // Without a valid version the defaults would come from the version check, and the size
        // check would never be tested.
        delete start();   // a valid file of version 1
        // The 0x7f filling matches no default, so bytes wrongly taken over would show in the
        // comparisons below.
        store(c.app, c.key, QByteArray(c.bytes, '\x7f'));

        Profile* p = start();
        EXPECT_EQ(p->getFlag(SET_PRINT_HEADLINE), 1);
        EXPECT_EQ(p->getNumber(SET_PRINT_STYLE), 0);
        // Both blocks are checked in each round, so a bad WD must not spoil WD2 either.
        for (SHORT id : {SET_NOTELIST_WD, SET_NOTELIST_WD2}) {
            ULONG size = 0;
            const void* d = p->getData(id, &size);
            ASSERT_EQ(size, 88u);
            EXPECT_EQ(std::memcmp(d, &g_defaultWindowData, 88), 0);
        }
        delete p;
    }
}

TEST_F(SettingsTest, WindowBlocksAreIndependentCopies)
{
    Profile* p = start();
    ULONG s9 = 0, s10 = 0;
    const void* a = p->getData(SET_NOTELIST_WD, &s9);
    const void* b = p->getData(SET_NOTELIST_WD2, &s10);
    EXPECT_NE(a, b);
    EXPECT_NE(a, static_cast<const void*>(&g_defaultWindowData));
    WindowData changed = g_defaultWindowData;
    changed.foregroundColor = 0x123456;
    p->setData(SET_NOTELIST_WD, &changed, sizeof(changed));
    // Read again after the change to WD: with shared storage, WD2 or the global default would now
    // hold 0x123456. The size pointer may be null.
    auto* wd2 = static_cast<const WindowData*>(p->getData(SET_NOTELIST_WD2, nullptr));
    EXPECT_EQ(wd2->foregroundColor, 0u);
    EXPECT_EQ(g_defaultWindowData.foregroundColor, 0u);
    delete p;
}

TEST_F(SettingsTest, AccessorsIgnoreUnknownIdsAndOtherKinds)
{
    Profile* p = start();
    for (SHORT id : {SHORT(0), SHORT(11), SHORT(-1), SHORT(0x7fff)}) {
        EXPECT_EQ(p->getFlag(id), 0);
        EXPECT_EQ(p->getNumber(id), 0);
        ASSERT_NE(p->getString(id), nullptr);
        EXPECT_STREQ(p->getString(id), "");
        // Starts at 7 so that the 0 below proves getData() wrote it, even though it returns null.
        ULONG size = 7;
        EXPECT_EQ(p->getData(id, &size), nullptr);
        EXPECT_EQ(size, 0u);
        p->setFlag(id, 5);
        p->setString(id, "x");
    }
    // Kind mismatches: a number read as a flag, a flag set as a number, ...
    EXPECT_EQ(p->getFlag(SET_PRINT_STYLE), 0);
    // The flag is 1 by default, so a 0 that got through would be noticed.
    p->setNumber(SET_PRINT_HEADLINE, 0);
    EXPECT_EQ(p->getFlag(SET_PRINT_HEADLINE), 1);
    // Must be ignored too: the block still has its 88 bytes when it is read below.
    p->setString(SET_NOTELIST_WD, "x");
    ULONG size = 0;
    EXPECT_EQ(p->getData(SET_FIND_TEXT, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_STREQ(p->getString(SET_PRINT_DEVICE), "");
    p->getData(SET_NOTELIST_WD, &size);
    EXPECT_EQ(size, 88u);
    // Null is accepted and stored as an empty text, replacing the default "Windows".
    p->setString(SET_FIND_TEXT, nullptr);
    EXPECT_STREQ(p->getString(SET_FIND_TEXT), "");
    delete p;
}

TEST_F(SettingsTest, UnusableFileShowsOpeningErrorAndIsLeftAlone)
{
    // An unclosed section, an unclosed quote and bytes that are not text.
    const QByteArray damaged("[Find\nText=\"unterminated\n\x01\x02\xff[[[\n");
    writeFile("velko.ini", damaged);
    Profile* p = start();
    ASSERT_EQ(boxTitles(), std::vector<std::string>{"INI-FILE OPENING ERROR"});
    EXPECT_EQ(pmauto::messageBoxes()[0].text,
              "The INI-file (\"velko.ini\") could not be opened! Defaults will be used.");
    EXPECT_STREQ(p->getString(SET_FIND_TEXT), "Windows");
    delete p;
    // Compared byte for byte after the delete, since a profile that wrote its defaults at the end
    // would destroy the user's file.
    EXPECT_EQ(readFile("velko.ini"), damaged);
}

}  // namespace
