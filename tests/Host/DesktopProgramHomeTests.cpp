// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/HomeRefusal.h"
#include "Support/OrdinaryAccount.h"
#include "Support/PlantedNames.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iostream>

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

namespace
{
    /** Starts the program with each of its folder variables naming a folder not made yet in
        /tmp: its window shows, and each folder (and the one on its way) is the account's alone. */
    void startsWithItsFoldersMadeInTmp()
    {
        const FoldersToBeMadeInTmp folders ({ "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" });

        {
            const ScopedDisplayLock displayLock;
            juce::ChildProcess program;
            ASSERT_TRUE (program.start (folders.words (VELMORA_APP_PATH), 0));
            EXPECT_TRUE (waitForPaintedWindowNamed ("Velmora"));
            EXPECT_TRUE (isStillRunning (program));
            program.kill();
            program.waitForProcessToFinish (10000);
            EXPECT_TRUE (waitForNoWindowNamed ("Velmora"));
        }

        EXPECT_EQ (folders.whatIsWrong(), "");
        EXPECT_TRUE (folders.folderOf ("XDG_STATE_HOME").getChildFile ("Thornquill/Traces/Velmora_startup.log").existsAsFile());
    }
}

// A folder a variable names in the system's temporary folder (root's /tmp, its sticky bit set)
// that was not there yet stopped the program: it "would be made in /tmp, which belongs to root",
// and the message spoke of su and sudo to a user who had used neither. Each of the program's
// folder variables may name one: the program starts, and the folder (and one on its way) is
// made, the account's alone (0700) whatever the umask. A name another account took
// there first (a folder, a link) still stops it before any window, naming whose it is and
// nothing of su or sudo, and nothing is made in it. Run as an ordinary account, with nobody
// beside it.
TEST (DesktopProgram, StartsWithFoldersNotMadeYetInTheTemporaryFolderAndStopsAtNamesAnotherAccountTookThere)
{
    const PlantedNames planted;

    if (! OrdinaryAccount::goesOnHere())
        return;

    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    startsWithItsFoldersMadeInTmp();

    if (! planted.areThere())
    {
        std::cout << "[ INFO ] another account's names need the tests to run as root; not tried\n";
        return;
    }

    const juce::ScopeGuard removeOwn { [&] { Velmora::Platform::deleteRecursively (planted.ownTarget()); } };
    ASSERT_TRUE (planted.ownTarget().createDirectory());
    expectNamesAnotherAccountTookRefused (planted, VELMORA_APP_PATH, "Velmora", "XDG_CACHE_HOME");
}

// Under the umask 002 with a primary group other accounts are in ("users"), the program made its
// folders in /tmp open to that group, then refused them as folders the group may change, and did
// not start. They are made its own alone, and it starts. Run as an ordinary account whose
// primary group lists another account.
TEST (DesktopProgram, StartsWithFoldersNotMadeYetInTheTemporaryFolderUnderAPrimaryGroupOthersAreIn)
{
    if (! OrdinaryAccount::goesOnHere (OrdinaryAccount::PrimaryGroup::shared))
        return;

    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    startsWithItsFoldersMadeInTmp();
}
}
