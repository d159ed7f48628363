// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/AccessListBytes.h"
#include "Support/NobodysHome.h"
#include "Support/OrdinaryAccount.h"
#include "Lock/AccountLock.h"
#include "Utils/Platform.h"
#include "Worker/FileWriting.h"
#include "Worker/SafePaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AccountLockTests
{
using namespace Velmora::Testing;
using Velmora::Installer::AccountLock;
namespace Installer = Velmora::Installer;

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
          "Velmora Installer.lock belongs to nobody, not to root, which the installer runs as; remove it (rm -- ", true },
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

namespace
{
    constexpr uid_t nobody = NobodysHome::nobody;

    juce::File lockIn (const NobodysHome& home)
    {
        return home.folder.getChildFile (".local/state/Thornquill/Velmora Installer.lock");
    }
}

// Root run with a user's HOME (sudo -E) takes no lock there and makes nothing there: once it
// made the lock's folders and the lock as root's first and then refused them, and the user's
// own installer could never hold its lock again.
TEST (AccountLock, RootWithAnotherAccountsHomeMakesNothingThereAndThatAccountsLockIsHeld)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need root";

    const NobodysHome home;
    ASSERT_TRUE (home.isReady());
    const auto before = home.itemsWithOwners();

    {
        const auto sandboxHome = getSandboxHome().getFullPathName();
        ::setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);
        const AccountLock asRoot (lockIn (home));
        ::setenv ("HOME", sandboxHome.toRawUTF8(), 1);

        EXPECT_EQ (asRoot.getState(), AccountLock::State::failed);
        EXPECT_EQ (asRoot.getProblem(), "the home folder " + home.folder.getFullPathName() + " belongs to nobody, not to root, "
                                        "which it runs as, and it makes nothing in another account's home. Run it as nobody (not "
                                        "through sudo -E, which keeps the caller's HOME), or as root with root's own HOME");
    }

    EXPECT_EQ (home.itemsWithOwners(), before) << "nothing was made in nobody's home";

    const auto said = NobodysHome::run ([&home]
    {
        const AccountLock lock (lockIn (home));
        return lock.getState() == AccountLock::State::held ? std::string() : "not held: " + lock.getProblem().toStdString();
    });

    EXPECT_EQ (said, "");

    for (const auto& item : home.itemsWithOwners())
        EXPECT_TRUE (item.contains (" uid 65534 ")) << item;
}

// What an installer run as root with the user's HOME left there before (the lock's folders and
// the lock, root's) is named with its owner and what takes it away, in place of "Permission
// denied".
TEST (AccountLock, ALockOrFolderOfAnotherAccountIsNamedWithItsOwnerAndWhatRemovesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need root";

    struct Case
    {
        const char* label;
        const char* rootsFrom;   ///< the first item below the home that root made (down to the lock)
        const char* problem;     ///< $H stands for the home
    };

    const Case cases[] = {
        { "~/.local, made by root with the lock's folders and the lock", ".local",
          "the folder $H/.local/state/Thornquill belongs to root, not to nobody, which the installer runs as; give $H/.local back "
          "as root (chown -R nobody: -- '$H/.local'), and start the installer again" },
        { "the lock's folder and the lock", ".local/state/Thornquill",
          "the folder $H/.local/state/Thornquill belongs to root, not to nobody, which the installer runs as; remove it as root "
          "(rm -r -- '$H/.local/state/Thornquill'), and start the installer again" },
        { "the lock", ".local/state/Thornquill/Velmora Installer.lock",
          "$H/.local/state/Thornquill/Velmora Installer.lock belongs to root, not to nobody, which the installer runs as; remove it "
          "(rm -- '$H/.local/state/Thornquill/Velmora Installer.lock'), and start the installer again" },
        { "the folder the lock's folder is made in", ".local/state",
          "the folder $H/.local/state belongs to root, not to nobody, which the installer runs as; give it back as root "
          "(chown -R nobody: -- '$H/.local/state'), and start the installer again" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const NobodysHome home;
        ASSERT_TRUE (home.isReady());
        const auto lock = lockIn (home);
        const auto rootsFrom = home.folder.getChildFile (c.rootsFrom);

        // Made by root down to the lock (only the folder, where the lock's folder is still to
        // be made), then what lies above the first item root made given to nobody.
        if (rootsFrom.getFileName() == "state")
            ASSERT_TRUE (rootsFrom.createDirectory());
        else
            ASSERT_TRUE (lock.getParentDirectory().createDirectory() && lock.replaceWithText (""));

        for (auto item = rootsFrom.getParentDirectory(); item != home.folder; item = item.getParentDirectory())
            ASSERT_EQ (::chown (item.getFullPathName().toRawUTF8(), nobody, nobody), 0);

        const auto said = NobodysHome::run ([&lock]
        {
            const AccountLock taken (lock);
            return taken.getState() == AccountLock::State::failed ? taken.getProblem().toStdString() : std::string ("taken");
        });

        EXPECT_EQ (said, juce::String (c.problem).replace ("$H", home.folder.getFullPathName()).toStdString());
    }
}

// With the umask 002 and a primary group that lists another account, every folder the
// installer makes was writable by that group, and its own check refused them: such an account
// could never start the installer. The folders it makes now have modes of its own, and the
// installer starts, installs and uninstalls.
TEST (AccountLock, AnAccountWithTheUmask002AndAGroupOfSeveralAccountsStartsInstallsAndUninstalls)
{
    if (! OrdinaryAccount::goesOnHere (OrdinaryAccount::PrimaryGroup::shared))
        return;

    const auto umask = ::umask (002);
    ::umask (umask);
    ASSERT_EQ (umask, 002) << "the account's umask";

    const auto lockFile = AccountLock::installerLockFile();
    const AccountLock lock (lockFile);
    ASSERT_EQ (lock.getState(), AccountLock::State::held) << lock.getProblem();

    // Only this account needs the lock's folders (and ~/.local, which holds its base folders).
    for (const auto& [folder, mode] : std::vector<std::pair<juce::File, mode_t>> {
             { lockFile.getParentDirectory(), 0700 }, { lockFile.getParentDirectory().getParentDirectory(), 0700 },
             { getSandboxHome().getChildFile (".local"), 0700 } })
    {
        struct stat info {};
        ASSERT_EQ (::stat (folder.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, mode) << folder.getFullPathName();
    }

    // The program's folders are everyone's to read, no one's but the account's to change.
    const auto roots = Installer::InstallRoots::fromEnvironment();
    const auto programFolder = roots.defaultInstallFolder().getChildFile ("deep/below");
    ASSERT_TRUE (Installer::FileWriting::createFolder (programFolder).wasOk());

    for (auto folder = programFolder; folder != roots.installPrefix.getParentDirectory(); folder = folder.getParentDirectory())
    {
        struct stat info {};
        ASSERT_EQ (::stat (folder.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, 0755u) << folder.getFullPathName();
    }

    EXPECT_TRUE (Installer::SafePaths::checkNotWritableByOthers (programFolder.getChildFile ("file")).wasOk());
    Velmora::Platform::deleteRecursively (roots.defaultInstallFolder());

    const auto payload = makeTestPayload();
    RecordingReporter reporter;
    Installer::InstallWorker worker (*payload, roots, reporter, [] { return false; });
    worker.performInstall (roots.defaultInstallFolder());
    ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");
    worker.performUninstall (true);
    EXPECT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");
    EXPECT_FALSE (roots.defaultInstallFolder().exists());
}

// A folder on the lock's way that others can change lets no installer start; the message names
// the folder and the command that takes their write access away, and once that command has
// run the installer starts. Such a folder is what an account with the umask 002 and a primary
// group that lists another account gets from any program that makes ~/.local/state before the
// installer does; an access list entry letting another account write, and a folder writable
// by all, show the same mode bits through their own ways. Run as such an account.
TEST (AccountLock, AFolderOthersCanChangeIsNamedWithTheCommandThatTakesTheirWriteAway)
{
    if (! OrdinaryAccount::goesOnHere (OrdinaryAccount::PrimaryGroup::shared))
        return;

    const auto* peerAccount = ::getpwnam ("velmorapeer");
    const std::uint32_t peer = peerAccount != nullptr ? peerAccount->pw_uid : 4343;
    const bool accessLists = whyNoAccessLists (getSandboxHome()).empty();

    struct Case
    {
        const char* label;
        std::function<void (const juce::File& folder)> arrange;
        const char* command;   ///< $F stands for the folder
        bool needsAccessLists;
    };

    const std::vector<Case> cases {
        { "~/.local/state made 0775 under the umask 002, its group listing another account",
          [] (const juce::File& folder) { ASSERT_TRUE (folder.createDirectory().wasOk()); },
          "chmod g-w -- '$F'", false },
        { "~/.local/state 0755 with an access list entry that lets another account write",
          [peer] (const juce::File& folder)
          {
              ASSERT_TRUE (folder.createDirectory().wasOk());
              ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
              ASSERT_TRUE (setAcl (folder, { { aclOwner, 7, noId }, { aclUser, 7, peer }, { aclOwningGroup, 5, noId }, { aclMask, 7, noId },
                                             { aclOthers, 5, noId } })) << std::strerror (errno);
          },
          "chmod g-w -- '$F'", true },
        { "~/.local/state writable by all",
          [] (const juce::File& folder)
          {
              ASSERT_TRUE (folder.createDirectory().wasOk());
              ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
          },
          "chmod go-w -- '$F'", false },
    };

    const auto lockFile = AccountLock::installerLockFile();
    const auto folder = lockFile.getParentDirectory().getParentDirectory();
    ASSERT_EQ (folder, Velmora::Platform::getFolder (Velmora::Platform::Folder::userState));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.needsAccessLists && ! accessLists)
        {
            std::cout << "[ INFO ] this file system keeps no access lists; not tried\n";
            continue;
        }

        // ~/.local as the installer makes it, this account's alone; below it the folder of the case.
        ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
        ASSERT_EQ (::chmod (folder.getParentDirectory().getFullPathName().toRawUTF8(), 0700), 0);
        ASSERT_TRUE (! folder.exists() || Velmora::Platform::deleteRecursively (folder));
        c.arrange (folder);

        juce::String command;

        {
            const AccountLock refused (lockFile);
            ASSERT_EQ (refused.getState(), AccountLock::State::failed);
            command = juce::String (c.command).replace ("$F", folder.getFullPathName());
            EXPECT_EQ (refused.getProblem(), "the folder " + folder.getFullPathName() + " can be changed by other users; take their "
                                             "write access away (" + command + "), and start the installer again");
        }

        // The command named, as the user would type it, lets the installer start.
        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", command }));
        ASSERT_TRUE (shell.waitForProcessToFinish (10000));
        ASSERT_EQ (shell.getExitCode(), 0u);

        const AccountLock lock (lockFile);
        EXPECT_EQ (lock.getState(), AccountLock::State::held) << lock.getProblem();
    }
}
}
