// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/HomeRefusal.h"
#include "Support/NobodysHome.h"
#include "Support/OneInstanceProgram.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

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
}
