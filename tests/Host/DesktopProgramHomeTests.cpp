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

    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { "env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME", "-u", "XDG_STATE_HOME",
                                                    "-u", "XDG_CACHE_HOME", "-u", "TMPDIR", "HOME=" + home.folder.getFullPathName(),
                                                    VELMORA_APP_PATH },
                                juce::ChildProcess::wantStdErr));
    const bool ended = program.waitForProcessToFinish ((int) (30000 * sanitizerSlowdown()));

    if (! ended)
        program.kill();

    const auto output = program.readAllProcessOutput();
    ASSERT_TRUE (ended) << "it did not stop: " << output;
    EXPECT_EQ (program.getExitCode(), 1u);
    EXPECT_EQ (output, "Velmora cannot start: the home folder " + home.folder.getFullPathName()
                           + " belongs to nobody, not to root, which it runs as, and it makes nothing in another account's home. "
                             "Run it as nobody (not through sudo -E, which keeps the caller's HOME), or as root with root's own "
                             "HOME.\n");
    EXPECT_EQ (home.itemsWithOwners(), before) << "nothing was made in nobody's home";
}
}
