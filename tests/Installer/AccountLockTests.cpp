// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Lock/AccountLock.h"

#include <sys/stat.h>
#include <unistd.h>

namespace AccountLockTests
{
using namespace Velmora::Testing;
using Velmora::Installer::AccountLock;

TEST (AccountLock, IsTheAccountsOwnAndHeldByOneAtATime)
{
    EXPECT_EQ (AccountLock::installerLockFile(), getSandboxHome().getChildFile (".local/state/Thornquill/Velmora Installer.lock"));

    TempFolder temp;
    const auto file = temp / "state/Thornquill/Velmora Installer.lock";

    {
        const AccountLock first (file);
        ASSERT_EQ (first.getState(), AccountLock::State::held) << first.getProblem();

        const AccountLock second (file);
        EXPECT_EQ (second.getState(), AccountLock::State::running) << second.getProblem();
    }

    const AccountLock afterTheFirst (file);
    EXPECT_EQ (afterTheFirst.getState(), AccountLock::State::held) << afterTheFirst.getProblem();

    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}

// A lock that someone else could take away, or that is no file of this account's, lets no
// installer in, and says why.
TEST (AccountLock, ALockThatCannotBeTakenSaysWhy)
{
    struct Case
    {
        const char* label;
        std::function<void (const juce::File& lock, TempFolder& temp)> arrange;
        const char* problem;
        bool needsRoot;
    };

    auto mode = [] (const juce::File& item, mode_t m) { ASSERT_EQ (::chmod (item.getFullPathName().toRawUTF8(), m), 0); };

    const std::vector<Case> cases {
        { "the lock is a link", [] (const juce::File& lock, TempFolder& temp)
          { ASSERT_TRUE ((temp / "elsewhere").replaceWithText ("")); ASSERT_TRUE ((temp / "elsewhere").createSymbolicLink (lock, false)); },
          "Velmora Installer.lock is a symbolic link", false },
        { "the lock is a folder", [] (const juce::File& lock, TempFolder&) { ASSERT_TRUE (lock.createDirectory()); },
          "Velmora Installer.lock cannot be opened (Is a directory)", false },
        { "its folder can be changed by others", [&] (const juce::File& lock, TempFolder&) { mode (lock.getParentDirectory(), 0777); },
          "Thornquill can be changed by other users", false },
        { "its folder cannot be made", [] (const juce::File& lock, TempFolder&)
          { ASSERT_TRUE (lock.getParentDirectory().deleteRecursively()); ASSERT_TRUE (lock.getParentDirectory().replaceWithText ("")); },
          "could not create the folder", false },
        { "the lock belongs to another account", [] (const juce::File& lock, TempFolder&)
          { ASSERT_TRUE (lock.replaceWithText ("")); ASSERT_EQ (::chown (lock.getFullPathName().toRawUTF8(), 65534, 65534), 0); },
          "Velmora Installer.lock belongs to another user", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.needsRoot && ::geteuid() != 0)
            continue;

        TempFolder temp;
        const auto lock = temp / "Thornquill/Velmora Installer.lock";
        ASSERT_TRUE (lock.getParentDirectory().createDirectory());
        c.arrange (lock, temp);

        const AccountLock taken (lock);
        EXPECT_EQ (taken.getState(), AccountLock::State::failed);
        EXPECT_TRUE (taken.getProblem().contains (c.problem)) << taken.getProblem();
    }
}
}
