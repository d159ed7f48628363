// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/HomeRefusal.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace DesktopProgramHomeTests
{
using namespace Velmora::Testing;

// Run as root with another account's HOME (`sudo -E` keeps the caller's), the program made its
// settings, folders and logs there as root's, and that account's own program could no longer
// change them. It says so at once, naming the account to run it as, and makes nothing there,
// not even what the display's libraries make as a window opens.
TEST (DesktopProgram, RunAsRootWithAnotherAccountsHomeItSaysSoAndMakesNothingThere)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need root";

    const NobodysHome home;
    ASSERT_TRUE (home.isReady());
    const ScopedDisplayLock displayLock;
    expectAnotherAccountsHomeRefused (home, VELMORA_APP_PATH, "Velmora");
}
}
