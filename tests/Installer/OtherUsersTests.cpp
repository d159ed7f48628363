// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/AccessListBytes.h"
#include "Support/OrdinaryAccount.h"
#include "Utils/OtherUsers.h"
#include "Utils/Platform.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace OtherUsersTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;
namespace OtherUsers = Velmora::OtherUsers;

namespace
{
    /** Accounts and groups given as data. */
    struct Accounts final : OtherUsers::Accounts
    {
        std::map<gid_t, std::vector<std::string>> groups;           // members listed in each entry
        std::map<uid_t, std::pair<std::string, gid_t>> users;       // name and primary group
        // False makes withPrimaryGroup answer nullopt, as when the accounts cannot be read whole.
        bool usersReadable = true;

        // A group with an entry but no members gives an empty vector, a group without an entry
        // gives nullopt. The two must stay apart: an empty list can belong to a private group,
        // while a missing entry is expected to count as others being in it.
        std::optional<std::vector<std::string>> membersOf (gid_t group) const override
        {
            const auto found = groups.find (group);
            return found == groups.end() ? std::nullopt : std::optional<std::vector<std::string>> (found->second);
        }

        // The users are keyed by their id, so each one's primary group is compared in turn. An
        // empty vector says that the accounts were read and none has this group as its own;
        // nullopt says that nothing is known.
        std::optional<std::vector<uid_t>> withPrimaryGroup (gid_t group) const override
        {
            if (! usersReadable)
                return std::nullopt;

            std::vector<uid_t> found;

            for (const auto& [uid, user] : users)
                if (user.second == group)
                    found.push_back (uid);

            return found;
        }

        // Member lists hold names while an item's owner is a number, so this is what ties the two:
        // "ann" listed in group 1000 can be recognised as user 1000.
        std::optional<std::string> nameOf (uid_t user) const override
        {
            const auto found = users.find (user);
            return found == users.end() ? std::nullopt : std::optional<std::string> (found->second.first);
        }
    };

    // A stat result with only type and mode, owner and group filled in, the rest zero. No file
    // stands behind it, so the ids need not exist on the machine and the test needs no rights to
    // chown. The mode carries the type bits too: 040775 is a folder, 0100664 a regular file.
    struct stat itemWith (mode_t mode, uid_t owner, gid_t group)
    {
        struct stat info {};
        info.st_mode = mode;
        info.st_uid = owner;
        info.st_gid = group;
        return info;
    }

    // chmod sets the mode exactly, whatever the umask. The assertion ends this helper alone: a
    // caller goes on after a failed chmod, with the failure recorded against the test.
    void setMode (const juce::File& item, mode_t mode)
    {
        ASSERT_EQ (::chmod (item.getFullPathName().toRawUTF8(), mode), 0) << item.getFullPathName();
    }

    /** Every item below `root` (links not followed). */
    juce::StringArray itemsBelow (const juce::File& root)
    {
        juce::StringArray items;

        for (const auto& item : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            items.add (item.getFullPathName());

        // The order in which a folder's entries are found is up to the file system; sorting gives
        // the same list for the same items.
        items.sort (false);
        return items;
    }
}

TEST (OtherUsers, GroupWriteLetsNoOneElseInOnlyThroughTheOwnersPrivateGroup)
{
    // User and group share the number 1000, as they commonly do for an account with a group of its
    // own. The group is ann's through her entry in the accounts, not through the equal number: one
    // case leaves the number as it is and makes 100 her primary group.
    static constexpr uid_t ann = 1000, bob = 1001;
    static constexpr gid_t annsGroup = 1000;

    struct Case
    {
        const char* label;
        std::function<void (Accounts&)> arrange;
        mode_t folderMode, fileMode;
        bool othersCanChange;
    };

    // Each case departs in one respect from the same start: group 1000 has an entry without
    // members, and ann has it as her primary group. In the sticky case the folder is writable by
    // all (041777) with bob in the group, and still passes, because the sticky bit keeps others
    // from renaming or removing entries that are not theirs. Its file mode is not tried.
    const std::vector<Case> cases {
        { "the owner's private group", [] (Accounts&) {}, 040775, 0100664, false },
        { "the private group lists its owner", [] (Accounts& a) { a.groups[annsGroup] = { "ann" }; }, 040775, 0100664, false },
        { "the group lists another member", [] (Accounts& a) { a.groups[annsGroup] = { "bob" }; }, 040775, 0100664, true },
        { "another account has the group as its own", [] (Accounts& a) { a.users[bob] = { "bob", annsGroup }; }, 040775, 0100664, true },
        { "the group has no entry", [] (Accounts& a) { a.groups.clear(); }, 040775, 0100664, true },
        { "the group is no account's own", [] (Accounts& a) { a.users[ann].second = 100; }, 040775, 0100664, true },
        { "the owner's private group, and all others", [] (Accounts&) {}, 040777, 0100666, true },
        { "a folder with the sticky bit", [] (Accounts& a) { a.groups[annsGroup] = { "bob" }; }, 041777, 0100644, false },
        { "the accounts cannot be read whole", [] (Accounts& a) { a.usersReadable = false; }, 040775, 0100664, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Accounts accounts;
        accounts.groups[annsGroup] = {};
        accounts.users[ann] = { "ann", annsGroup };
        // The case changes the accounts after the common start is laid, since some cases take part
        // of it away: one clears all group entries, another gives ann a different primary group.
        c.arrange (accounts);

        // With no access list given, the mode and the accounts alone decide. For 040775 others
        // have no write bit, so the answer turns on whether group 1000 is private to ann; for
        // 040777 it is true however private the group is.
        EXPECT_EQ (OtherUsers::canChange (itemWith (c.folderMode, ann, annsGroup), {}, accounts, true), c.othersCanChange) << "folder";

        // The sticky bit lets a folder pass, never a file.
        if ((c.folderMode & S_ISVTX) == 0)
        {
            EXPECT_EQ (OtherUsers::canChange (itemWith (c.fileMode, ann, annsGroup), {}, accounts, false), c.othersCanChange) << "file";
        }
    }
}

TEST (OtherUsers, EveryEntryOfTheGroupAndEveryShadowEntryCounts)
{
    // The accounts as the test writes them: user u4242 (4242) with its group u4242 (4242).
    // The group is the user's private group only when nothing lets anyone else in.
    static constexpr const char* passwd = "u4242:x:4242:4242::/home/u4242:/bin/sh\nu4343:x:4343:4343::/home/u4343:/bin/sh\n";

    // The three texts stand in for /etc/group, /etc/gshadow and /etc/passwd. Each case is checked
    // twice, by the question about the group itself and by what follows for a file which that
    // group may write.
    struct Case
    {
        const char* label;
        const char* group;
        const char* gshadow;   // null: there is no such file
        const char* users;
        bool isPrivate;
    };

    // A group line has four fields, name, password, id and members; a gshadow line has name,
    // password, administrators and members. So "u4242:!:" is one field short, and "u4242:!:u4343:"
    // names an administrator. One id may stand under several names: in "team:x:4242:u4343" the
    // second entry for 4242 lets u4343 in, which a lookup stopping at the first entry would miss.
    // A line that cannot be understood counts against the group even where it concerns another, as
    // "broken" does.
    const std::vector<Case> cases {
        { "one entry, no members", "u4242:x:4242:\n", "u4242:!::\n", passwd, true },
        { "comments and empty lines", "# groups\n\nu4242:x:4242:\n", "\n# shadow\nu4242:!*::\n", passwd, true },
        { "no shadow file", "u4242:x:4242:u4242\n", nullptr, passwd, true },
        { "one id under two names", "u4242:x:4242:\nteam:x:4242:u4343\n", "u4242:!::\nteam:!::\n", passwd, false },
        { "the second name lists the owner alone", "u4242:x:4242:\nteam:x:4242:u4242\n", "u4242:!::\n", passwd, true },
        { "a member in the shadow entry", "u4242:x:4242:\n", "u4242:!::u4343\n", passwd, false },
        { "an administrator in the shadow entry", "u4242:x:4242:\n", "u4242:!:u4343:\n", passwd, false },
        { "a member in the shadow entry of the second name", "u4242:x:4242:\nteam:x:4242:\n", "u4242:!::\nteam:!::u4343\n", passwd, false },
        { "a password in the shadow entry", "u4242:x:4242:\n", "u4242:$6$salt$hash::\n", passwd, false },
        { "a password in the group entry", "u4242:$1$salt$hash:4242:\n", nullptr, passwd, false },
        { "a shadow line of another form", "u4242:x:4242:\n", "u4242:!:\n", passwd, false },
        { "a group line of another form", "u4242:x:4242:\nbroken\n", "u4242:!::\n", passwd, false },
        { "a group id that is no number", "u4242:x:4242:\nteam:x:42a:\n", "u4242:!::\n", passwd, false },
        { "another account has the group as its own", "u4242:x:4242:\n", "u4242:!::\n",
          "u4242:x:4242:4242::/h:/bin/sh\nu4343:x:4343:4242::/h:/bin/sh\n", false },
        { "a passwd line of another form", "u4242:x:4242:\n", "u4242:!::\n", "u4242:x:4242:4242::/h:/bin/sh\nu4343:x\n", false },
        { "no entry for the group", "team:x:4343:\n", "team:!::\n", passwd, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder temp;
        // The line ending is given because JUCE writes "\r\n" by default, and the carriage return
        // would become part of the last field of every line.
        ASSERT_TRUE ((temp / "group").replaceWithText (c.group, false, false, "\n"));
        ASSERT_TRUE ((temp / "passwd").replaceWithText (c.users, false, false, "\n"));

        // Without a text no file is made at all, which differs from a file that is there but
        // cannot be read: the first case may still be private, the second, tried after the loop,
        // may not.
        if (c.gshadow != nullptr)
        {
            ASSERT_TRUE ((temp / "gshadow").replaceWithText (c.gshadow, false, false, "\n"));
        }

        const auto accounts = OtherUsers::Accounts::fromFiles (temp / "group", temp / "gshadow", temp / "passwd");
        EXPECT_EQ (OtherUsers::isPrivateGroup (4242, 4242, *accounts), c.isPrivate);
        // Mode 0664 gives write to the group and none to others, so the answer must be the exact
        // opposite of whether the group is private.
        EXPECT_EQ (OtherUsers::canChange (itemWith (0100664, 4242, 4242), {}, *accounts, false), ! c.isPrivate);
    }

    // A shadow file that is there but cannot be read (here: a folder in its place) counts
    // others: it may name anyone.
    TempFolder temp;
    ASSERT_TRUE ((temp / "group").replaceWithText ("u4242:x:4242:\n", false, false, "\n"));
    ASSERT_TRUE ((temp / "passwd").replaceWithText (passwd, false, false, "\n"));
    ASSERT_TRUE ((temp / "gshadow").createDirectory());
    // The group lists no member and no other account has 4242 as its own, so the unreadable shadow
    // file is the one thing here that can make the answer false.
    EXPECT_FALSE (OtherUsers::isPrivateGroup (4242, 4242, *OtherUsers::Accounts::fromFiles (temp / "group", temp / "gshadow",
                                                                                            temp / "passwd")));
}

// Only root may read the system's gshadow (mode 0640, group shadow, on Debian and Ubuntu; 0000
// on Fedora). For every other account such a file adds no members, while a group or passwd
// file it may not open still makes every group one others are in.
TEST (OtherUsers, AShadowFileThisAccountMayNotOpenAddsNoMembers)
{
    // Root ordinarily opens a file whatever its mode, so for root the files of mode 0000 below
    // would be read after all and the cases would prove nothing. The test goes on only where it
    // runs as an ordinary account.
    if (! OrdinaryAccount::goesOnHere())
        return;

    // This asks the real accounts of the machine, with the group first and the user second. The
    // two are of kindred integer types, so the compiler would not notice them swapped, and the
    // cases using 4242 for both would not either.
    EXPECT_TRUE (OtherUsers::isPrivateGroup (::getegid(), ::geteuid(), OtherUsers::Accounts::ofThisSystem()))
        << "the group of this account (" << ::getegid() << "), made as useradd makes it, is its private group";

    static constexpr const char* passwd = "u4242:x:4242:4242::/home/u4242:/bin/sh\nu4343:x:4343:4343::/home/u4343:/bin/sh\n";
    static constexpr const char* group = "u4242:x:4242:\n";

    struct Case
    {
        const char* label;
        const char* gshadow;
        mode_t gshadowMode, groupMode, passwdMode;
        bool isPrivate;
    };

    // The first and third cases have the same shadow text, naming u4343, and differ only in its
    // mode: at 0000 the entry cannot be seen and the group counts as private, at 0600 it is read
    // and the group does not. In the last two every text speaks for a private group, and only the
    // closed group or passwd file turns the answer.
    const std::vector<Case> cases {
        { "a shadow entry listing another member, in a file this account may not open", "u4242:!::u4343\n", 0000, 0644, 0644, true },
        { "a password in a shadow file this account may not open", "u4242:$6$salt$hash::\n", 0000, 0644, 0644, true },
        { "a shadow entry listing another member, in a file this account may read", "u4242:!::u4343\n", 0600, 0644, 0644, false },
        { "a group file this account may not open", "u4242:!::\n", 0600, 0000, 0644, false },
        { "a passwd file this account may not open", "u4242:!::\n", 0600, 0644, 0000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder temp;
        const std::pair<const char*, std::pair<const char*, mode_t>> files[] = {
            { "group", { group, c.groupMode } }, { "gshadow", { c.gshadow, c.gshadowMode } }, { "passwd", { passwd, c.passwdMode } },
        };

        for (const auto& [name, file] : files)
        {
            ASSERT_TRUE ((temp / name).replaceWithText (file.first, false, false, "\n"));
            // The mode is set once the text is in place: 0000 shuts out the file's own owner too,
            // unless that is root.
            setMode (temp / name, file.second);
        }

        const auto accounts = OtherUsers::Accounts::fromFiles (temp / "group", temp / "gshadow", temp / "passwd");
        EXPECT_EQ (OtherUsers::isPrivateGroup (4242, 4242, *accounts), c.isPrivate);
    }
}

TEST (OtherUsers, AnAccessListEntryThatLetsAnotherUserOrGroupWriteCounts)
{
    // Bob's primary group is 2000, which also lists him. An entry for user 1001 or for group 2000
    // thus lets someone else in, while one for user 1000 or group 1000 names only ann.
    static constexpr uid_t ann = 1000, bob = 1001;
    static constexpr gid_t annsGroup = 1000, shared = 2000;

    struct Case
    {
        const char* label;
        std::vector<unsigned char> bytes;
        bool othersCanChange;
    };

    // Builds a list from owner rw, owning group rw and others r, plus a named entry unless `tag`
    // is 0 and a mask unless `mask` is 0. Mind the order: the id comes before the permissions
    // here, but after them in AclEntry. The entries are not in the order Linux demands of a list
    // set on a file, which does not matter as these bytes go straight to the parser.
    auto list = [] (std::uint16_t tag, std::uint32_t id, std::uint16_t permissions, std::uint16_t mask)
    {
        std::vector<AclEntry> entries { { aclOwner, 6, noId }, { aclOwningGroup, 6, noId }, { aclOthers, 4, noId } };

        if (tag != 0)
            entries.push_back ({ tag, permissions, id });

        if (mask != 0)
            entries.push_back ({ aclMask, mask, noId });

        return aclBytes (entries);
    };

    // The mask limits what a named entry grants, and write is the bit of value 2. Bob's 6 under
    // mask 6 leaves 6, so he may write; under mask 4 it leaves 4, and he may only read. Without a
    // mask his 6 stands as it is. A list that cannot be understood (other version, cut short,
    // unknown tag, no header) counts as letting others write, whatever its readable entries say.
    const std::vector<Case> cases {
        { "the owner and its private group", list (0, 0, 0, 6), false },
        { "another user may write", list (aclUser, bob, 6, 6), true },
        { "another user may write, but the mask lets no write through", list (aclUser, bob, 6, 4), false },
        { "another user may only read", list (aclUser, bob, 4, 6), false },
        { "the owner named again", list (aclUser, ann, 7, 7), false },
        { "the owner's private group named", list (aclGroup, annsGroup, 6, 6), false },
        { "a group others are in may write", list (aclGroup, shared, 6, 6), true },
        { "another user may write, and there is no mask", list (aclUser, bob, 6, 0), true },
        { "all others may write", aclBytes ({ { aclOwner, 6, noId }, { aclOwningGroup, 4, noId }, { aclOthers, 6, noId } }), true },
        { "another version", aclBytes ({ { aclOwner, 6, noId }, { aclOwningGroup, 4, noId }, { aclOthers, 4, noId } }, 1), true },
        { "an entry cut short", [&] { auto b = list (0, 0, 0, 6); b.pop_back(); return b; }(), true },
        { "a tag of no known kind", list (0x40, bob, 6, 6), true },
        { "no header", {}, true },
    };

    Accounts accounts;
    accounts.groups[annsGroup] = {};
    accounts.groups[shared] = { "bob" };
    accounts.users[ann] = { "ann", annsGroup };
    accounts.users[bob] = { "bob", shared };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto parsed = Velmora::AccessList::parse (c.bytes.data(), c.bytes.size());

        // Both modes give the group write and others none. Where the list lets all others write,
        // the true answer must therefore come from the list's own entry and not from the mode.
        for (const auto mode : { (mode_t) 0100664, (mode_t) 040775 })
            EXPECT_EQ (OtherUsers::canChange (itemWith (mode, ann, annsGroup), parsed, accounts, true), c.othersCanChange) << std::oct << mode;
    }

    // No list at all is not the same as a list of no bytes, which counted as others above. Here
    // the mode alone decides, and its group write goes to ann's private group.
    EXPECT_FALSE (OtherUsers::canChange (itemWith (0100664, ann, annsGroup), {}, accounts, false)) << "no access list";
}

TEST (OtherUsers, AnInstallationBelowFoldersOfTheUsersPrivateGroupCanBeRemoved)
{
    // As Debian and Ubuntu set up a user, with the umask 002 many sessions have: the home, the
    // folders above the records, the records themselves writable by the user's private group.
    // The system's gshadow is there, and only root may read it.
    if (! OrdinaryAccount::goesOnHere())
        return;

    struct Case
    {
        const char* label;
        bool sharedGroupAbove;   // the folder above the records belongs to a group others are in
        mode_t listMode;
        const char* refusal;     // null: the uninstall goes ahead
        bool reinstalledElsewhere = false;   // before the uninstall, installed again into another folder
    };

    // The group write of 0664 goes to the private group and is accepted; the further write bit of
    // 0666 is open to every account and is not. The third case keeps the list at 0664, so its
    // refusal comes from the folder above.
    const std::vector<Case> cases {
        { "everything writable by the private group", false, 0664, nullptr },
        { "everything writable by the private group, reinstalled into another folder", false, 0664, nullptr, true },
        { "a folder above of a group others are in", true, 0664, "can be changed by other users, so the install manifest may have been "
                                                                "written by someone else; nothing was removed." },
        { "a list writable by all", false, 0666, "install_files.txt can be changed by other users, so the list of installed files "
                                                 "may have been written by someone else; nothing was removed." },
    };

    // This is the real home folder of the account, not one of the fixture's own. Its mode is noted
    // before the cases change it, so that it can be put back after each.
    const auto home = juce::File ("~");
    struct stat homeBefore {};
    ASSERT_EQ (::stat (home.getFullPathName().toRawUTF8(), &homeBefore), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::optional<gid_t> shared;

        // A suitable group is looked for only when the case needs one. An ordinary machine may
        // have none, and the case is then left out with a note; where the tests run as their own
        // test account a missing group is a failure, so the case cannot drop out there unnoticed.
        if (c.sharedGroupAbove && ! (shared = groupOthersAreIn()).has_value())
        {
            EXPECT_FALSE (OrdinaryAccount::isTheTestAccountsRun()) << "velmoratest is in velmorashared";
            std::cout << "[ INFO ] a folder of a shared group needs a group of this account's besides its own; not tried\n";
            continue;
        }

        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        // The modes are set after the install because the records and their folders must be there
        // for chmod, and so that they do not depend on the umask the test was started with.
        for (const auto& folder : { home, f.temp.getFile(), f.roots.commonData, f.roots.manifestFolder().getParentDirectory(),
                                    f.roots.manifestFolder() })
            setMode (folder, 0775);

        setMode (f.roots.manifestFile(), 0664);
        setMode (f.roots.installedFilesList(), c.listMode);

        if (shared.has_value())
        {
            // An owner of -1 leaves the owner as it is. An account other than root may hand its
            // folder only to a group it belongs to itself, hence the search for one that has
            // others in it too. The folder keeps 0775, so its group write now reaches those
            // others.
            ASSERT_EQ (::chown (f.roots.commonData.getFullPathName().toRawUTF8(), (uid_t) -1, *shared), 0);
        }

        // The reinstall trusts the earlier records as the uninstall does: it takes the earlier
        // folder's files with it, and names no place where an installation may remain.
        const auto elsewhere = f.temp / "elsewhere/Velmora";

        if (c.reinstalledElsewhere)
        {
            f.worker.performInstall (elsewhere);
            // The reporter still counts the first install, so a successful second one brings the
            // count to 2.
            ASSERT_EQ (f.reporter.installEnds, 2) << f.reporter.failures.joinIntoString ("\n");
            EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
            EXPECT_TRUE (elsewhere.getChildFile ("Velmora").existsAsFile());
        }

        f.worker.performUninstall (true);
        // Put back before the results are looked at, since the checks below can leave this round
        // early. Masking with 07777 drops the type bits, which are no part of what chmod sets:
        // 040755 becomes 0755.
        setMode (home, homeBefore.st_mode & 07777);

        if (c.refusal == nullptr)
        {
            EXPECT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
            EXPECT_TRUE (f.reporter.untrustedPlaces.isEmpty());
            EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
            EXPECT_FALSE (elsewhere.getChildFile ("Velmora").exists());
            continue;
        }

        // Refusing must also mean leaving the installation alone: there is one failure, and the
        // installed program is still there.
        ASSERT_EQ (f.reporter.failures.size(), 1);
        EXPECT_TRUE (f.reporter.failures[0].endsWith (c.refusal)) << f.reporter.failures[0];
        EXPECT_TRUE (f.installFolder().getChildFile ("Velmora").existsAsFile());
    }
}

TEST (OtherUsers, AnAccessListLettingAnotherUserWriteKeepsTheRecordsFromBeingTrusted)
{
    // What `setfacl -m u:4343:rw` does to a list of mode 0664: the mode still reads 0664, and
    // the group write it shows is the mask, which lets user 4343 write.
    if (! OrdinaryAccount::goesOnHere())
        return;

    const auto home = juce::File ("~");

    // Not every file system keeps access lists. Where the home folder's does not, the test is
    // skipped with the reason rather than passed untried.
    if (const auto why = whyNoAccessLists (home); ! why.empty())
        GTEST_SKIP() << why;

    struct Case
    {
        const char* label;
        // The item and the expected message are functions because each case has a fixture of its
        // own, whose paths are known only once it is made.
        std::function<juce::File (WorkerFixture&)> item;
        mode_t mode;
        std::vector<AclEntry> acl;
        std::function<juce::String (WorkerFixture&)> refusal;   // null: the uninstall goes ahead
    };

    auto listRefused = [] (WorkerFixture& f) -> juce::String
    {
        return f.roots.installedFilesList().getFullPathName() + " can be changed by other users, so the list of installed files may have been written by someone "
               "else; nothing was removed.";
    };

    // The entries stand in the order Linux requires: owner, named users, owning group, named
    // groups, mask, others. In the second case the file is set to 0644, but with a list the group
    // bits show the mask, so it reads 0664 afterwards. In the last, user 4343 has 6 under a mask
    // of 4, which leaves 4: no write, and the uninstall goes ahead.
    const std::vector<Case> cases {
        { "the list, 0664, lets user 4343 write", [] (WorkerFixture& f) { return f.roots.installedFilesList(); }, 0664,
          { { aclOwner, 6, noId }, { aclUser, 6, 4343 }, { aclOwningGroup, 6, noId }, { aclMask, 6, noId }, { aclOthers, 4, noId } },
          listRefused },
        { "the list, 0644, lets group 4343 write", [] (WorkerFixture& f) { return f.roots.installedFilesList(); }, 0644,
          { { aclOwner, 6, noId }, { aclOwningGroup, 4, noId }, { aclGroup, 6, 4343 }, { aclMask, 6, noId }, { aclOthers, 4, noId } },
          listRefused },
        { "the home folder, 0775, lets user 4343 in with rwx", [] (WorkerFixture&) { return juce::File ("~"); }, 0775,
          { { aclOwner, 7, noId }, { aclUser, 7, 4343 }, { aclOwningGroup, 7, noId }, { aclMask, 7, noId }, { aclOthers, 5, noId } },
          [] (WorkerFixture&) -> juce::String
          {
              return "The folder " + juce::File ("~").getFullPathName() + " can be changed by other users, so the install manifest "
                     "may have been written by someone else; nothing was removed.";
          } },
        { "the list names user 4343, but its mask lets no write through", [] (WorkerFixture& f) { return f.roots.installedFilesList(); },
          0644, { { aclOwner, 6, noId }, { aclUser, 6, 4343 }, { aclOwningGroup, 4, noId }, { aclMask, 4, noId }, { aclOthers, 4, noId } },
          nullptr },
    };

    struct stat homeBefore {};
    ASSERT_EQ (::stat (home.getFullPathName().toRawUTF8(), &homeBefore), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        const auto item = c.item (f);
        // The mode comes before the list. On an item that has a list, chmod's group bits change
        // the mask: 0644 set afterwards would lower the mask to 4 and take away the very write
        // access the second case is about.
        setMode (item, c.mode);
        ASSERT_TRUE (setAcl (item, c.acl)) << std::strerror (errno);

        f.worker.performUninstall (true);
        ::removexattr (home.getFullPathName().toRawUTF8(), aclAttribute);
        // The home folder's list has to go first, because with a list present chmod would set the
        // mask instead of the owning group's permissions. Removing the list leaves the group bits
        // as the mask had them, so the mode needs setting as well. In the cases that put no list
        // on the home folder the removal finds nothing, and its result is not looked at.
        setMode (home, homeBefore.st_mode & 07777);

        if (c.refusal == nullptr)
        {
            EXPECT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
            EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
            continue;
        }

        ASSERT_EQ (f.reporter.failures.size(), 1);
        // Compared whole, so the message must name the very item that carries the list, by its
        // full path.
        EXPECT_EQ (f.reporter.failures[0], "Uninstall failed: " + c.refusal (f));
        EXPECT_TRUE (f.installFolder().getChildFile ("Velmora").existsAsFile());
    }
}

// An install where the uninstall would then refuse to remove it: a folder it starts from that
// another account may write (through an access list entry, as `setfacl -m u:OTHER:rwx` makes
// one, or as a group that lists another account), or the records below a folder another
// account may write (XDG_DATA_HOME naming one). The install refuses such a place before it
// writes anything, by the uninstall's own rule, naming the folder and why; it used to install,
// and the uninstall then refused ("... can be changed by other users"), leaving an installation
// nothing removed. Run as an ordinary account with another account beside it.
TEST (OtherUsers, TheInstallRefusesAPlaceTheUninstallWouldRefuseBeforeItWritesAnything)
{
    if (! OrdinaryAccount::goesOnHere())
        return;

    const auto home = juce::File ("~");

    if (const auto why = whyNoAccessLists (home); ! why.empty())
        GTEST_SKIP() << why;

    const auto* peerAccount = ::getpwnam ("velmorapeer");
    // An access list entry holds a bare number, so the id works without an account behind it.
    // Where there is no velmorapeer, 4343 serves.
    const std::uint32_t peer = peerAccount != nullptr ? peerAccount->pw_uid : 4343;

    enum class Given { accessList, sharedGroup };

    struct Case
    {
        const char* label;
        std::function<juce::File (const Installer::InstallRoots&, const juce::File& temp)> folder;   ///< the one another account may write
        Given given;
        bool installsBelowIt;   ///< into Velmora in it, else into the default install folder
        bool fromTheEnvironment;   ///< the roots as the installer takes them, XDG_DATA_HOME naming the folder
        std::function<juce::String (const Installer::InstallRoots&)> why;
    };

    // The two endings tell which rule refused: this one is for a folder the records lie below, the
    // next for a folder the installation itself would lie in. Both take the roots as an argument
    // because a case may replace them with roots read from the environment.
    const auto recordsRefused = [] (const Installer::InstallRoots& roots) -> juce::String
    { return ", so the uninstall would not trust the install records in " + roots.manifestFolder().getFullPathName() + "; nothing was installed."; };
    const auto placeRefused = [] (const Installer::InstallRoots&) -> juce::String
    { return ", so the uninstall could not remove an installation there; nothing was installed."; };
    const auto apps = [] (const Installer::InstallRoots&, const juce::File& temp) { return temp.getChildFile ("Apps"); };
    const auto xdgData = [] (const Installer::InstallRoots&, const juce::File& temp) { return temp.getChildFile ("shared data"); };

    const std::vector<Case> cases {
        { "~/Apps, the install folder's parent, lets another account write through an access list entry", apps, Given::accessList,
          true, false, placeRefused },
        { "~/Apps, the install folder's parent, is writable by a group that lists another account", apps, Given::sharedGroup,
          true, false, placeRefused },
        { "the VST3 folder lets another account write through an access list entry",
          [] (const Installer::InstallRoots& roots, const juce::File&) { return roots.vst3Folder; }, Given::accessList, false, false,
          placeRefused },
        { "the shared data folder of the records lets another account write through an access list entry",
          [] (const Installer::InstallRoots& roots, const juce::File&) { return roots.commonData; }, Given::accessList, false, false,
          recordsRefused },
        { "XDG_DATA_HOME names a folder another account may write through an access list entry", xdgData, Given::accessList,
          false, true, recordsRefused },
        { "XDG_DATA_HOME names a folder of a group that lists another account", xdgData, Given::sharedGroup, false, true,
          recordsRefused },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::optional<gid_t> shared;

        if (c.given == Given::sharedGroup && ! (shared = groupOthersAreIn()).has_value())
        {
            EXPECT_FALSE (OrdinaryAccount::isTheTestAccountsRun()) << "velmoratest is in velmorashared";
            std::cout << "[ INFO ] a folder of a shared group needs a group of this account's besides its own; not tried\n";
            continue;
        }

        TempFolder temp;
        const auto dataHome = Velmora::Platform::getEnvironmentText ("XDG_DATA_HOME");
        // The variable belongs to the whole process, so later tests would see the changed value.
        // The guard puts it back at the end of each round, also when a failed assertion leaves the
        // test early.
        const juce::ScopeGuard dataHomeBack { [&] { ::setenv ("XDG_DATA_HOME", dataHome.toRawUTF8(), 1); } };
        auto roots = makeRoots (temp.getFile());

        if (c.fromTheEnvironment)
        {
            ::setenv ("XDG_DATA_HOME", xdgData (roots, temp.getFile()).getFullPathName().toRawUTF8(), 1);
            roots = Installer::InstallRoots::fromEnvironment();
            // Makes sure that the variable was really taken up; otherwise the case would open one
            // folder to others while the records went to another.
            ASSERT_EQ (roots.commonData, xdgData (roots, temp.getFile()));
        }

        const auto folder = c.folder (roots, temp.getFile());
        // The folder is made before the items are listed, so that it does not count as something
        // the install wrote.
        ASSERT_TRUE (folder.createDirectory().wasOk());

        if (c.given == Given::accessList)
        {
            setMode (folder, 0775);
            // The owning group has 5, no write, though the mode still shows 0775 because its group
            // bits are the mask. The only write access besides the owner's is the peer's 7 under
            // mask 7, so a refusal has to come from reading the list.
            ASSERT_TRUE (setAcl (folder, { { aclOwner, 7, noId }, { aclUser, 7, peer }, { aclOwningGroup, 5, noId }, { aclMask, 7, noId },
                                           { aclOthers, 5, noId } })) << std::strerror (errno);
        }
        else
        {
            // Here there is no access list: the group write of 0775 is real and reaches every
            // member of the shared group.
            ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), (uid_t) -1, *shared), 0);
            setMode (folder, 0775);
        }

        const auto installFolder = c.installsBelowIt ? folder.getChildFile ("Velmora") : roots.defaultInstallFolder();
        const auto payload = makeTestPayload();
        RecordingReporter reporter;
        Installer::InstallWorker worker (*payload, roots, reporter, nullptr);

        // The whole home folder is listed rather than the test's own folder, so that something
        // written to an unexpected place below it shows as well.
        const auto before = itemsBelow (home);
        worker.performInstall (installFolder);

        EXPECT_EQ (reporter.installEnds, 0) << "installed where the uninstall would refuse to remove it";
        EXPECT_EQ (reporter.failures.joinIntoString ("\n"), "Installation failed: The folder " + folder.getFullPathName()
                                                                 + " can be changed by other users" + c.why (roots));
        EXPECT_TRUE (reporter.progress.empty()) << "refused before any work";
        juce::StringArray made;

        // Paths are compared, so this finds items that were added, not ones changed in place. The
        // expected message and the empty progress above cover the refusal itself.
        for (const auto& item : itemsBelow (home))
            if (! before.contains (item))
                made.add (item);

        EXPECT_TRUE (made.isEmpty()) << "nothing was written, but " << made.size() << " items were made, " << made[0];
    }
}
}
