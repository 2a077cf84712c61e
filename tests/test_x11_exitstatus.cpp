// The real program's exit status when the settings cannot be written at its
// end: the user is told, and the status says so. Under a real X server,
// where the message box can be answered as a user does.
#include "support/filesizelimit.h"
#include "support/x11session.h"

#include <csignal>

namespace {

TEST_F(X11Test, ASettingsWriteThatFailsAtTheEndIsToldAndEndsNonZero)
{
    {
        // The program's writes fail beyond 100 bytes: its empty notes file
        // (85 bytes) still fits, its settings do not.
        FileSizeLimit limit(100);
        startVelko();
    }
    ASSERT_TRUE(waitFor([&] { return catchesSigterm(velko_->processId()); }));
    ::kill(pid_t(velko_->processId()), SIGTERM);
    const QString box = waitForWindow("^INI-FILE WRITING ERROR$");
    ASSERT_FALSE(box.isEmpty()) << "no message about the settings";
    ASSERT_TRUE(waitFor([&] { return isActive(box); }));
    key("Return");
    ASSERT_TRUE(velko_->waitForFinished(15000));
    EXPECT_EQ(velko_->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(velko_->exitCode(), 0);
    // Left as the start made it: empty, never half written.
    EXPECT_EQ(readFile("velko.ini"), QByteArray());
    EXPECT_EQ(readFile("velko.not").size(), 85);
}

}  // namespace
