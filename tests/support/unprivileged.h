// Runs the current test again as an unprivileged user when the suite runs
// as root, for behaviour that root's rights would hide.
#pragma once

#include <gtest/gtest.h>

namespace unprivileged {

enum class Outcome { runHere, ranAsUser, impossible };

// runHere when not root; otherwise runs this test as "nobody" through
// setpriv or runuser and reports its result as a failure of this one.
Outcome rerun();

}  // namespace unprivileged

// At the start of a test body: the body runs only as an unprivileged user.
#define RUN_UNPRIVILEGED()                                                                 \
    switch (unprivileged::rerun()) {                                                       \
    case unprivileged::Outcome::runHere:                                                   \
        break;                                                                             \
    case unprivileged::Outcome::ranAsUser:                                                 \
        return;                                                                            \
    case unprivileged::Outcome::impossible:                                                \
        GTEST_SKIP() << "running as root, and neither setpriv nor runuser is available";   \
    }
