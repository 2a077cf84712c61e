// Start-up and shutdown of the whole program in a temporary directory.
#include "support/tempdir.h"

#include "app/velko.h"
#include "platform/pm.h"

#include <QSettings>
#include <QTimer>

namespace {

class StartupTest : public TempDirTest {};

TEST_F(StartupTest, LoopEndsOnQuitAndTheProfileIsWritten)
{
    QTimer::singleShot(0, [] { WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr); });
    EXPECT_EQ(velkoMain(), 0);
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Profile/Version").toString(), "1");
    EXPECT_EQ(ini.value("Print/Filename").toString(), "velko.txt");
}

}  // namespace
