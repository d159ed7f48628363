// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/NobodysHome.h"
#include "Support/SanitizerSlowdown.h"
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
    const auto before = home.itemsWithOwners();
    const ScopedDisplayLock displayLock;

    const auto run = home.startWithThisHome (VELMORA_APP_PATH, (int) (30000 * sanitizerSlowdown()));
    const auto& output = run.output;
    ASSERT_TRUE (run.ended) << "it did not stop: " << output;
    EXPECT_EQ (run.exitCode, 1u);
    EXPECT_EQ (output, "Velmora cannot start: the home folder " + home.folder.getFullPathName()
                           + " belongs to nobody, not to root, which it runs as, and it makes nothing in another account's home. "
                             "Run it as nobody (not through sudo -E, which keeps the caller's HOME), or as root with root's own "
                             "HOME.\n");
    EXPECT_EQ (home.itemsWithOwners(), before) << "nothing was made in nobody's home";
}
}
