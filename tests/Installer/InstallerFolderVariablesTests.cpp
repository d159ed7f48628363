// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/HomeRefusal.h"
#include "Support/NobodysHome.h"
#include "Support/OneInstanceProgram.h"
#include "Support/OrdinaryAccount.h"
#include "Support/PlantedNames.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iostream>

// After the test framework: the X headers define macros (None, Bool) that clash with it.
#include "Support/DesktopWindows.h"

namespace InstallerFolderVariablesTests
{
using namespace Velmora::Testing;

// Run as root with root's own HOME but another account's XDG folders (`su` without `-` keeps
// them), the installer made ~/.local, ~/.local/state and its lock's folders there as root's, and
// that account's own installer could then not start ("Permission denied"). It says so at once,
// naming each variable, its folder and whose it is, and makes nothing there.
TEST (InstallerProgram, RunAsRootWithAnotherAccountsXdgFoldersItSaysSoAndMakesNothingThere)
{
    if (const auto why = whyAnotherAccountsFoldersCannotBeTried(); ! why.empty())
        GTEST_SKIP() << why;

    const NobodysHome home;
    ASSERT_TRUE (home.isReady());
    const ScopedDisplayLock displayLock;

    // Should it start after all, it holds the lock it would take there.
    OneInstanceProgram installer (home.folder.getChildFile (".local/state/Thornquill/Velmora Installer.lock"));
    ASSERT_TRUE (installer.isReady());
    expectAnotherAccountsXdgFoldersRefused (home, getSandboxHome(), VELMORA_INSTALLER_PATH, "The Velmora installer");
}

// The account's own XDG folders elsewhere than their defaults (some there, some to be made)
// are its own: the installer starts and takes its lock where XDG_STATE_HOME says.
TEST (InstallerProgram, StartsWithXdgFoldersOfItsOwnElsewhere)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const TempFolder own;
    const auto words = withXdgFoldersOfItsOwn (own.getFile(), VELMORA_INSTALLER_PATH);
    ASSERT_FALSE (words.isEmpty());
    const auto lock = own.getFile().getChildFile ("state/Thornquill/Velmora Installer.lock");

    const ScopedDisplayLock displayLock;
    OneInstanceProgram installer (lock);
    ASSERT_TRUE (installer.isReady());
    ASSERT_TRUE (installer.process().start (words, 0));
    EXPECT_TRUE (waitForPaintedWindowNamed ("Velmora 2.5 Installer"));
    EXPECT_TRUE (isStillRunning (installer.process()));
    EXPECT_TRUE (lock.existsAsFile());
    EXPECT_TRUE (installer.end());
}

// A folder a variable names in the system's temporary folder (root's /tmp, its sticky bit set)
// that was not there yet stopped the installer: VELMORA_INSTALL_PREFIX=/tmp/vi-1234 "would be
// made in /tmp, which belongs to root", and the message spoke of su and sudo to a user who had
// used neither. Each folder variable it judges may name one: the installer starts, and the
// folder (and one on its way) is made, the account's alone (0700) whatever the umask. A name
// another account took there first (a folder, a link) still stops it before any
// window, naming whose it is and nothing of su or sudo, and nothing is made in it. Run as an
// ordinary account, with nobody beside it.
TEST (InstallerProgram, StartsWithFoldersNotMadeYetInTheTemporaryFolderAndStopsAtNamesAnotherAccountTookThere)
{
    const PlantedNames planted;

    if (! OrdinaryAccount::goesOnHere())
        return;

    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const FoldersToBeMadeInTmp folders ({ "VELMORA_INSTALL_PREFIX", "VELMORA_VST3_DIR", "VELMORA_COMMON_DATA_DIR",
                                          "VELMORA_APPLICATIONS_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                          "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" });
    const auto lock = folders.folderOf ("XDG_STATE_HOME").getChildFile ("Thornquill/Velmora Installer.lock");

    {
        const ScopedDisplayLock displayLock;
        OneInstanceProgram installer (lock);
        ASSERT_TRUE (installer.isReady());
        ASSERT_TRUE (installer.process().start (folders.words (VELMORA_INSTALLER_PATH), 0));
        EXPECT_TRUE (waitForPaintedWindowNamed ("Velmora 2.5 Installer"));
        EXPECT_TRUE (isStillRunning (installer.process()));
        EXPECT_TRUE (lock.existsAsFile());
        EXPECT_TRUE (installer.end());
    }

    EXPECT_EQ (folders.whatIsWrong(), "");

    if (! planted.areThere())
    {
        std::cout << "[ INFO ] another account's names need the tests to run as root; not tried\n";
        return;
    }

    const juce::ScopeGuard removeOwn { [&] { Velmora::Platform::deleteRecursively (planted.ownTarget()); } };
    ASSERT_TRUE (planted.ownTarget().createDirectory());
    expectNamesAnotherAccountTookRefused (planted, VELMORA_INSTALLER_PATH, "The Velmora installer", "VELMORA_INSTALL_PREFIX");
}
}
