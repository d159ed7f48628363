// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/HomeRefusal.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define macros (None, Bool) that clash with it.
#include "Support/DesktopWindows.h"

namespace DesktopProgramHomeTests
{
using namespace Velmora::Testing;

// Run as root with another account's HOME (`sudo -E` keeps the caller's), the program made its
// settings, folders and logs there as root's, and that account's own program could no longer
// change them. It says so at once, naming the account to run it as, and makes nothing there,
// not even what the display's libraries make as a window opens.
TEST (DesktopProgram, RunAsRootWithAnotherAccountsHomeItSaysSoAndMakesNothingThere)
{
    if (const auto why = whyAnotherAccountsFoldersCannotBeTried(); ! why.empty())
        GTEST_SKIP() << why;

    const NobodysHome home;
    ASSERT_TRUE (home.isReady());
    const ScopedDisplayLock displayLock;
    expectAnotherAccountsHomeRefused (home, VELMORA_APP_PATH, "Velmora");
}

// Run as root with root's own HOME but another account's XDG folders (`su` without `-` keeps
// them), the program made its traces folder, ~/.local and ~/.local/state there as root's, and
// the display's libraries their runtime files: the account's own installer could then not
// start. It says so at once, naming each variable, its folder and whose it is, and makes
// nothing there.
TEST (DesktopProgram, RunAsRootWithAnotherAccountsXdgFoldersItSaysSoAndMakesNothingThere)
{
    if (const auto why = whyAnotherAccountsFoldersCannotBeTried(); ! why.empty())
        GTEST_SKIP() << why;

    const NobodysHome home;
    ASSERT_TRUE (home.isReady());
    const ScopedDisplayLock displayLock;
    expectAnotherAccountsXdgFoldersRefused (home, getSandboxHome(), VELMORA_APP_PATH, "Velmora");
}

// The account's own XDG folders elsewhere than their defaults (some there, some to be made)
// are its own: the program starts and keeps its traces where XDG_STATE_HOME says.
TEST (DesktopProgram, StartsWithXdgFoldersOfItsOwnElsewhere)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const TempFolder own;
    const auto words = withXdgFoldersOfItsOwn (own.getFile(), VELMORA_APP_PATH);
    ASSERT_FALSE (words.isEmpty());
    const auto state = own.getFile().getChildFile ("state");

    const ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (words, 0));
    EXPECT_TRUE (waitForPaintedWindowNamed ("Velmora"));
    EXPECT_TRUE (isStillRunning (program));
    EXPECT_TRUE (state.getChildFile ("Thornquill/Traces/Velmora_startup.log").existsAsFile());
    program.kill();
    program.waitForProcessToFinish (10000);
    EXPECT_TRUE (waitForNoWindowNamed ("Velmora"));
}
}
