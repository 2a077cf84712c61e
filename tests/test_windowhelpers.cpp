// The shared window helpers, through real windows.
#include "support/tempdir.h"

#include "app/globals.h"
#include "app/windowhelpers.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"

#include <cstring>

namespace {

// Checks errorBox() by the message boxes that pmauto records, and captureWindowData() on a real
// window before and after its presentation parameters are set and again once it is destroyed.
// SetUp() registers the plain window class before each test, since a window can only be created
// from a registered class.
class HelpersTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        g_hab = WinInitialize(0);
        WinRegisterClass(g_hab, "test.plain", WinDefWindowProc, 0, 4);
    }
};

TEST_F(HelpersTest, ErrorBoxCutsLongTextsAfter400Characters)
{
    // The whole formatted text would be 1003 characters ending in "|42"; the first 400 are all x.
    std::string longText(1000, 'x');
    errorBox("ERROR", "%s|%d", longText.c_str(), 42);
    errorBox("ERROR", "Missing note handle (Index %lu)", 7ul);
    ASSERT_EQ(pmauto::messageBoxes().size(), 2u);
    const auto& cut = pmauto::messageBoxes()[0];
    EXPECT_EQ(cut.text, std::string(400, 'x'));
    EXPECT_EQ(cut.title, "ERROR");
    EXPECT_EQ(cut.style, MB_OK | MB_ERROR | MB_MOVEABLE);
    EXPECT_EQ(cut.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(cut.owner, 0u);   // no window was active
    EXPECT_EQ(pmauto::messageBoxes()[1].text, "Missing note handle (Index 7)");
}

TEST_F(HelpersTest, CaptureLeavesTheBlockAloneForDeadWindowsAndUnsetParameters)
{
    WindowData block;
    // A non-zero pattern makes a stray write visible, even one of zeros.
    std::memset(&block, 0xAB, sizeof(block));
    WindowData before = block;
    EXPECT_FALSE(captureWindowData(0x7777, &block));
    EXPECT_EQ(std::memcmp(&block, &before, sizeof(block)), 0);

    HWND w = WinCreateWindow(HWND_DESKTOP, "test.plain", "", 0, 10, 20, 300, 200, 0, HWND_TOP, 5, nullptr, nullptr);
    ASSERT_NE(w, 0u);
    EXPECT_FALSE(captureWindowData(w, nullptr));

    // Zeroed first because unset presentation parameters leave their fields alone: the 0 and ""
    // expected below come from here.
    std::memset(&block, 0, sizeof(block));
    ASSERT_TRUE(captureWindowData(w, &block));
    EXPECT_EQ(block.swp.x, 10);
    EXPECT_EQ(block.swp.y, 20);
    EXPECT_EQ(block.swp.cx, 300);
    EXPECT_EQ(block.swp.cy, 200);
    EXPECT_EQ(block.foregroundColor, 0u);
    EXPECT_STREQ(block.fontNameSize, "");

    ULONG fg = 0x00102030;
    WinSetPresParam(w, PP_FOREGROUNDCOLOR, 4, &fg);
    char font[] = "12.A very long face name that does not fit in thirty-one";
    WinSetPresParam(w, PP_FONTNAMESIZE, sizeof(font), font);
    ASSERT_TRUE(captureWindowData(w, &block));
    EXPECT_EQ(block.foregroundColor, 0x00102030u);
    // Reading up to the terminator shows that the 30 kept characters, ending in "that ", are
    // closed by a null.
    EXPECT_EQ(std::string(block.fontNameSize), std::string(font, 30));
    EXPECT_EQ(block.backgroundColor, 0u);

    WinDestroyWindow(w);
    // This handle was valid once, unlike 0x7777; the block must keep the last capture.
    before = block;
    EXPECT_FALSE(captureWindowData(w, &block));
    EXPECT_EQ(std::memcmp(&block, &before, sizeof(block)), 0);
}

}  // namespace
