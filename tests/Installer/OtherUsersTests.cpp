// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Worker/OtherUsers.h"

#include <iostream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace OtherUsersTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;
namespace OtherUsers = Velmora::Installer::OtherUsers;

namespace
{
    /** Accounts and groups given as data. */
    struct Accounts final : OtherUsers::Accounts
    {
        std::map<gid_t, std::vector<std::string>> groups;           // members listed in each entry
        std::map<uid_t, std::pair<std::string, gid_t>> users;       // name and primary group

        std::optional<std::vector<std::string>> membersOf (gid_t group) const override
        {
            const auto found = groups.find (group);
            return found == groups.end() ? std::nullopt : std::optional<std::vector<std::string>> (found->second);
        }

        std::vector<uid_t> withPrimaryGroup (gid_t group) const override
        {
            std::vector<uid_t> found;

            for (const auto& [uid, user] : users)
                if (user.second == group)
                    found.push_back (uid);

            return found;
        }

        std::optional<std::string> nameOf (uid_t user) const override
        {
            const auto found = users.find (user);
            return found == users.end() ? std::nullopt : std::optional<std::string> (found->second.first);
        }
    };

    struct stat itemWith (mode_t mode, uid_t owner, gid_t group)
    {
        struct stat info {};
        info.st_mode = mode;
        info.st_uid = owner;
        info.st_gid = group;
        return info;
    }

    void setMode (const juce::File& item, mode_t mode)
    {
        ASSERT_EQ (::chmod (item.getFullPathName().toRawUTF8(), mode), 0) << item.getFullPathName();
    }
}

TEST (OtherUsers, GroupWriteLetsNoOneElseInOnlyThroughTheOwnersPrivateGroup)
{
    static constexpr uid_t ann = 1000, bob = 1001;
    static constexpr gid_t annsGroup = 1000;

    struct Case
    {
        const char* label;
        std::function<void (Accounts&)> arrange;
        mode_t folderMode, fileMode;
        bool othersCanChange;
    };

    const std::vector<Case> cases {
        { "the owner's private group", [] (Accounts&) {}, 040775, 0100664, false },
        { "the private group lists its owner", [] (Accounts& a) { a.groups[annsGroup] = { "ann" }; }, 040775, 0100664, false },
        { "the group lists another member", [] (Accounts& a) { a.groups[annsGroup] = { "bob" }; }, 040775, 0100664, true },
        { "another account has the group as its own", [] (Accounts& a) { a.users[bob] = { "bob", annsGroup }; }, 040775, 0100664, true },
        { "the group has no entry", [] (Accounts& a) { a.groups.clear(); }, 040775, 0100664, true },
        { "the group is no account's own", [] (Accounts& a) { a.users[ann].second = 100; }, 040775, 0100664, true },
        { "the owner's private group, and all others", [] (Accounts&) {}, 040777, 0100666, true },
        { "a folder with the sticky bit", [] (Accounts& a) { a.groups[annsGroup] = { "bob" }; }, 041777, 0100644, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Accounts accounts;
        accounts.groups[annsGroup] = {};
        accounts.users[ann] = { "ann", annsGroup };
        c.arrange (accounts);

        EXPECT_EQ (OtherUsers::canChange (itemWith (c.folderMode, ann, annsGroup), accounts, true), c.othersCanChange) << "folder";

        // The sticky bit lets a folder pass, never a file.
        if ((c.folderMode & S_ISVTX) == 0)
        {
            EXPECT_EQ (OtherUsers::canChange (itemWith (c.fileMode, ann, annsGroup), accounts, false), c.othersCanChange) << "file";
        }
    }
}

TEST (OtherUsers, AnInstallationBelowFoldersOfTheUsersPrivateGroupCanBeRemoved)
{
    // As Debian and Ubuntu set up a user, with the umask 002 many sessions have: the home, the
    // folders above the records, the records themselves writable by the user's private group.
    if (! OtherUsers::isPrivateGroup (::getegid(), ::geteuid(), OtherUsers::Accounts::ofThisSystem()))
        GTEST_SKIP() << "the group of this user (" << ::getegid() << ") is not a private one here";

    struct Case
    {
        const char* label;
        bool sharedGroupAbove;   // the folder above the records belongs to a group others are in
        mode_t listMode;
        const char* refusal;     // null: the uninstall goes ahead
    };

    const std::vector<Case> cases {
        { "everything writable by the private group", false, 0664, nullptr },
        { "a folder above of a group others are in", true, 0664, "can be changed by other users, so the install manifest may have been "
                                                                "written by someone else; nothing was removed." },
        { "a list writable by all", false, 0666, "install_files.txt can be changed by other users, so the list of installed files "
                                                 "may have been written by someone else; nothing was removed." },
    };

    const auto home = juce::File ("~");
    struct stat homeBefore {};
    ASSERT_EQ (::stat (home.getFullPathName().toRawUTF8(), &homeBefore), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::optional<gid_t> shared;

        if (c.sharedGroupAbove && ! (shared = groupOthersAreIn()).has_value())
        {
            std::cout << "[ INFO ] a folder of a shared group needs root and such a group; not tried\n";
            continue;
        }

        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        for (const auto& folder : { home, f.temp.getFile(), f.roots.commonData, f.roots.manifestFolder().getParentDirectory(),
                                    f.roots.manifestFolder() })
            setMode (folder, 0775);

        setMode (f.roots.manifestFile(), 0664);
        setMode (f.roots.installedFilesList(), c.listMode);

        if (shared.has_value())
        {
            ASSERT_EQ (::chown (f.roots.commonData.getFullPathName().toRawUTF8(), (uid_t) -1, *shared), 0);
        }

        f.worker.performUninstall (true);
        setMode (home, homeBefore.st_mode & 07777);

        if (c.refusal == nullptr)
        {
            EXPECT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
            EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
            continue;
        }

        ASSERT_EQ (f.reporter.failures.size(), 1);
        EXPECT_TRUE (f.reporter.failures[0].endsWith (c.refusal)) << f.reporter.failures[0];
        EXPECT_TRUE (f.installFolder().getChildFile ("Velmora").existsAsFile());
    }
}
}
