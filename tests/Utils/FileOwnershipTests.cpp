// SPDX-License-Identifier: GPL-3.0-or-later
// A save never changes who may use the file it replaces. In a folder an account shares with
// others, the file it saves may be another account's, or in a group it is not in; a new file
// put in its place would be the saver's. Such a file is written into instead, from a whole copy
// beside it that stays until the file holds all of it. A file the system keeps as it is (chattr
// +i, +a) is named as such; a new file made at a free name never follows a link put there.
#include "Support/FileReplacementFixtures.h"
#include "Support/OpenFolder.h"

#include "Utils/FileReplacement.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOwnershipTests
{
using namespace Velmora;
using namespace FileReplacementSupport;

namespace
{
    constexpr uid_t nobodyId = Testing::nobodyAccount;
    constexpr gid_t nogroup = 65534; ///< nobody's group, the one it runs with

    using Testing::OpenFolder;

    /** The account "daemon", the other account of these tests. */
    struct Daemon
    {
        uid_t user = 0;
        gid_t group = 0;
        bool found = false;
    };

    Daemon daemonAccount()
    {
        const auto* entry = ::getpwnam ("daemon");
        return entry != nullptr ? Daemon { entry->pw_uid, entry->pw_gid, true } : Daemon {};
    }

    struct stat statusOf (const juce::File& file)
    {
        struct stat info {};
        ::lstat (file.getFullPathName().toRawUTF8(), &info);
        return info;
    }

    bool setFlags (const juce::File& item, int flags)
    {
        const auto fd = ::open (item.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return false;

        const auto set = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close (fd);
        return set;
    }

    /** The item's inode flags (chattr) with `flag` added, or nothing when they cannot be read. */
    std::optional<int> flagsWith (const juce::File& item, int flag)
    {
        const auto fd = ::open (item.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        const auto read = fd >= 0 && ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

        if (fd >= 0)
            ::close (fd);

        return read ? std::optional<int> (flags | flag) : std::nullopt;
    }

    /** Every writer of the user's files but the program settings, whose folder (this test's
        own) another account may not enter. */
    std::vector<Writer> writersAnAccountCanReach (SettingsFolder& settings)
    {
        auto writers = writersOfUserFiles (settings);
        writers.pop_back();
        return writers;
    }

    /** What `writer` said when nobody wrote its second content to `target`: empty when it was
        written. */
    std::string writtenAsNobody (const Writer& writer, const juce::File& target)
    {
        return Testing::runAsNobody ([&writer, &target]
        {
            const auto written = writer.write (target, 2);
            return written.wasOk() ? std::string() : written.getErrorMessage().toStdString();
        });
    }
}

// In a project folder that daemon and nobody share (daemon's, 0775, group nogroup), nobody saves
// daemon's file: it stays daemon's, with its group, mode and access list, and holds the new
// bytes; so does a file of nobody's own in a group nobody is not in. Nothing is left beside it.
TEST (FileReplacement, ASaveInASharedFolderNeverChangesWhoOwnsOrMayWriteTheFile)
{
    using namespace Testing;

    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file needs root to make";

    const auto daemon = daemonAccount();
    ASSERT_TRUE (daemon.found) << "there is no account daemon";

    SettingsFolder settings;
    OpenFolder base ("velmora-owners");
    ASSERT_NE (base.folder, juce::File());
    const auto withLists = whyNoAccessLists (base.folder).empty();

    struct Case
    {
        const char* label;
        uid_t owner;
        gid_t group;
        int mode;
        std::vector<AclEntry> acl;   ///< none: the file has no list
    };

    const Case cases[] = {
        { "daemon's file its group may write", daemon.user, nogroup, 0664, {} },
        { "daemon's file whose access list lets this account write", daemon.user, daemon.group, 0644,
          { { aclOwner, 6, noId }, { aclUser, 6, nobodyId }, { aclOwningGroup, 4, noId }, { aclMask, 6, noId }, { aclOthers, 4, noId } } },
        { "this account's file in a group it is not in", nobodyId, daemon.group, 0664, {} },
        { "daemon's set-user-ID file its group may write", daemon.user, nogroup, 04775, {} },
        { "this account's own file", nobodyId, nogroup, 0640, {} },
    };

    int folderNumber = 0;

    for (const auto& writer : writersAnAccountCanReach (settings))
    {
        for (const auto& c : cases)
        {
            if (! c.acl.empty() && ! withLists)
                continue;

            SCOPED_TRACE (juce::String (writer.label) + ": " + c.label);
            const auto shared = base.make ("shared " + juce::String (++folderNumber), daemon.user, nogroup, 0775);
            const auto target = writer.target (shared);
            ASSERT_TRUE (writer.write (target, 1).wasOk());
            ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), c.owner, c.group), 0);
            ASSERT_TRUE (setMode (target, c.mode));

            if (! c.acl.empty())
            {
                ASSERT_TRUE (setAcl (target, c.acl)) << std::strerror (errno);
            }

            const auto modeBefore = modeOf (target);
            const auto attributesBefore = attributesOf (target);
            const auto bytesBefore = bytesOf (target);
            const auto namesBefore = namesIn (shared);

            const auto said = writtenAsNobody (writer, target);

            EXPECT_EQ (said, "");
            const auto after = statusOf (target);
            EXPECT_EQ (after.st_uid, c.owner) << "the owner";
            EXPECT_EQ (after.st_gid, c.group) << "the group";
            EXPECT_EQ (modeOf (target), modeBefore & ~06000) << std::oct << "was " << modeBefore << ", is " << modeOf (target);
            EXPECT_EQ (attributesOf (target), attributesBefore) << "the access list";
            EXPECT_NE (bytesOf (target), bytesBefore) << "the new bytes";
            EXPECT_EQ (namesIn (shared), namesBefore) << "nothing is left beside it";
        }
    }
}

// A write into another account's file that the file size limit cuts short (or whose signal
// kills the process) leaves the new bytes whole in the staged copy beside it, named in the
// failure; the file stays the other account's.
TEST (FileReplacement, AWriteIntoAnotherAccountsFileCutShortOrKilledKeepsTheNewBytesWholeBesideIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file needs root to make";

    const auto daemon = daemonAccount();
    ASSERT_TRUE (daemon.found) << "there is no account daemon";
    OpenFolder base ("velmora-owners");
    ASSERT_NE (base.folder, juce::File());

    std::string newBytes (256 * 1024, '\0');

    for (size_t i = 0; i < newBytes.size(); ++i)
        newBytes[i] = (char) ('a' + (i * 7) % 26);

    struct Case
    {
        const char* label;
        void (*sizeLimitSignal) (int);
        bool killed;
    };

    const Case cases[] = {
        { "cut short by the file size limit", SIG_IGN, false },
        { "killed by the file size limit's signal", SIG_DFL, true },
    };

    int folderNumber = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto shared = base.make ("shared " + juce::String (++folderNumber), daemon.user, nogroup, 0775);
        const auto file = shared.getChildFile ("p.vlmra");
        ASSERT_TRUE (file.replaceWithText ("the old project"));
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), daemon.user, nogroup), 0);
        ASSERT_TRUE (setMode (file, 0664));

        const auto said = Testing::runAsNobody ([&file, &newBytes, &c]
        {
            FileReplacement::StagedFile staged (file);

            if (! staged.write (newBytes.data(), newBytes.size()).wasOk())
                return std::string ("the staged copy was not written");

            std::signal (SIGXFSZ, c.sizeLimitSignal);
            const rlimit limit { 100 * 1000, 100 * 1000 };
            ::setrlimit (RLIMIT_FSIZE, &limit);
            const auto committed = staged.commit();
            return committed.wasOk() ? std::string ("the write was done") : committed.getErrorMessage().toStdString();
        });

        // The copy beside the file, under the name a staged file has.
        juce::StringArray copies;

        for (const auto& name : namesIn (shared))
            if (name != "p.vlmra")
                copies.add (name);

        ASSERT_EQ (copies.size(), 1) << copies.joinIntoString (", ") << "; the account said: " << said;
        const auto copy = shared.getChildFile (copies[0]);
        EXPECT_TRUE (FileReplacement::isTemporaryNameFor ("p.vlmra", copies[0].toStdString(), Platform::getLongestNameIn (shared)));
        EXPECT_TRUE (bytesOf (copy) == juce::MemoryBlock (newBytes.data(), newBytes.size())) << "the new bytes are whole in the copy";
        EXPECT_EQ (statusOf (file).st_uid, daemon.user);
        EXPECT_EQ (statusOf (file).st_gid, nogroup);

        if (c.killed)
        {
            EXPECT_NE (said.find ("ended by signal " + std::to_string (SIGXFSZ)), std::string::npos) << said;
        }
        else
        {
            EXPECT_NE (said.find (file.getFullPathName().toStdString()), std::string::npos) << said;
            EXPECT_NE (said.find (copy.getFullPathName().toStdString()), std::string::npos) << said;
            EXPECT_NE (said.find (std::strerror (EFBIG)), std::string::npos) << said;
        }
    }
}

// A security attribute sends a save into the file only where a security module judges the file
// by it (SELinux's, Smack's and a BPF program's labels) and the new file would not have it, as
// one this account may not give. Any other the new file is refused (one root gave the file for
// its own ends) is left behind as a user attribute would be, and IMA's hash and EVM's seal,
// which the kernel keeps from the file's bytes, are never carried over: the user's own file is
// swapped (a new inode) with its mode and its other attributes. A label the account may give
// (as some kernels let an owner give "security.selinux" where no SELinux runs) goes with the
// new file. Root, who may give each of them, swaps its file keeping all but the kernel's.
TEST (FileReplacement, OnlyASecurityLabelTheNewFileWouldLackSendsASaveIntoTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a security attribute needs root to give";

    SettingsFolder settings;
    OpenFolder base ("velmora-owners");
    ASSERT_NE (base.folder, juce::File());

    if (const auto why = whyNoAttributes (base.folder); ! why.empty())
        GTEST_SKIP() << why;

    enum class Judged { decidesAccess, decidesNothing, keptByTheKernel };

    struct Case
    {
        const char* label;
        const char* name;
        std::string value;
        Judged judged;
    };

    const Case cases[] = {
        { "a label root gave the file for its own ends", "security.velmora", "restricted", Judged::decidesNothing },
        { "IMA's hash of its bytes", "security.ima", std::string ("\x04\x04\x0b\x16\x21\x2c", 6), Judged::keptByTheKernel },
        { "EVM's seal", "security.evm", std::string ("\x02\x01\x02\x03", 4), Judged::keptByTheKernel },
        { "an SELinux label", "security.selinux", std::string ("system_u:object_r:velmora_secret_t:s0\0", 38), Judged::decidesAccess },
        { "a Smack label", "security.SMACK64", "Velmora", Judged::decidesAccess },
        { "a label a BPF security program reads", "security.bpf.velmora", "secret", Judged::decidesAccess },
    };

    // Whether nobody may give a new file of its own the attribute, as the kernel judges it.
    const auto probes = base.make ("probes", nobodyId, nogroup, 0755);
    const auto nobodyMayGive = [&probes] (const Case& c)
    {
        return Testing::runAsNobody ([&probes, &c]
        {
            const auto probe = probes.getChildFile (c.name);
            return probe.create().wasOk() && setAttribute (probe, c.name, c.value) ? std::string() : std::string ("refused");
        }).empty();
    };

    int folderNumber = 0;

    for (const bool asRoot : { false, true })
    {
        const auto owner = asRoot ? (uid_t) 0 : nobodyId;
        const auto group = asRoot ? (gid_t) 0 : nogroup;

        for (const auto& writer : writersAnAccountCanReach (settings))
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (writer.label) + ": " + c.label + (asRoot ? ", saved by root" : ", saved by its owner, nobody"));
                const auto mayGive = asRoot || nobodyMayGive (c);
                const auto own = base.make ("own " + juce::String (++folderNumber), owner, group, 0755);
                const auto target = writer.target (own);
                ASSERT_TRUE (writer.write (target, 1).wasOk());
                ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), owner, group), 0);
                ASSERT_TRUE (setMode (target, 0640));
                ASSERT_TRUE (setAttribute (target, "user.origin", "the library"));

                if (! setAttribute (target, c.name, c.value))
                    GTEST_SKIP() << "this file system keeps no attribute " << c.name << ": " << std::strerror (errno);

                const auto attributesBefore = attributesOf (target);
                const auto bytesBefore = bytesOf (target);
                const auto inodeBefore = statusOf (target).st_ino;

                const auto said = asRoot ? [&] { const auto written = writer.write (target, 2); return written.wasOk() ? std::string() : written.getErrorMessage().toStdString(); }()
                                         : writtenAsNobody (writer, target);

                EXPECT_EQ (said, "");
                EXPECT_NE (bytesOf (target), bytesBefore);
                EXPECT_EQ (modeOf (target), 0640);
                EXPECT_EQ (statusOf (target).st_uid, owner);
                EXPECT_EQ (namesIn (own).size(), 1) << "nothing is left beside it";

                const auto inPlace = c.judged == Judged::decidesAccess && ! mayGive;
                EXPECT_EQ (statusOf (target).st_ino == inodeBefore, inPlace) << (inPlace ? "written into the file" : "swapped for a new file");

                // Where the account may give it, or the file was written into, it keeps the
                // attribute; the kernel's are never carried over.
                auto expected = attributesBefore;

                if (c.judged == Judged::keptByTheKernel || (c.judged == Judged::decidesNothing && ! mayGive))
                    expected.erase (c.name);

                EXPECT_EQ (attributesOf (target), expected);
            }
        }
    }
}

// Root may write any file but one the system keeps as it is: saving an immutable or an
// append-only file names it (the name the user chose) as such, with the system's reason.
TEST (FileReplacement, AnImmutableOrAppendOnlyFileIsNamedAsSuchWithTheSystemsReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "setting chattr's flags needs root";

    SettingsFolder settings;

    struct Case
    {
        const char* label;
        int flag;
        const char* named;
        bool throughALink;
    };

    const Case cases[] = {
        { "an immutable file", FS_IMMUTABLE_FL, "is immutable (chattr +i)", false },
        { "an immutable file reached through a link", FS_IMMUTABLE_FL, "is immutable (chattr +i)", true },
        { "an append-only file", FS_APPEND_FL, "is append-only (chattr +a)", false },
        { "an append-only file reached through a link", FS_APPEND_FL, "is append-only (chattr +a)", true },
    };

    for (const auto& writer : writersAnAccountCanReach (settings))
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (writer.label) + ": " + c.label);
            Testing::TempFolder elsewhere;
            const auto target = writer.target (elsewhere.getFile());
            ASSERT_TRUE (target.getParentDirectory().createDirectory());
            ASSERT_TRUE (writer.write (target, 1).wasOk());
            auto real = target;

            if (c.throughALink)
            {
                real = elsewhere / ("the real " + target.getFileName());
                ASSERT_TRUE (target.moveFileTo (real));
                ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
            }

            const auto flags = flagsWith (real, c.flag);

            if (! flags.has_value() || ! setFlags (real, *flags))
                GTEST_SKIP() << "this file system keeps no such flags: " << std::strerror (errno);

            const juce::ScopeGuard clearFlags { [&real, &flags, &c] { setFlags (real, *flags & ~c.flag); } };
            const auto bytesBefore = bytesOf (real);
            const auto namesBefore = namesIn (target.getParentDirectory());

            const auto written = writer.write (target, 2);

            ASSERT_TRUE (written.failed());
            const auto message = written.getErrorMessage();
            EXPECT_TRUE (message.contains (target.getFullPathName())) << message;
            EXPECT_TRUE (message.contains (c.named)) << message;
            EXPECT_TRUE (message.contains (std::strerror (EPERM))) << message;
            EXPECT_EQ (bytesOf (real), bytesBefore);
            EXPECT_EQ (namesIn (target.getParentDirectory()), namesBefore);
        }
    }
}

// A new file is made at a name only where nothing stands: a link put there (one leading
// nowhere, to a file the user does not have yet), a file or a folder, before the file is
// staged or before it takes the name, is left as it is and nothing is written through it. On
// a FAT file system, which has no way to rename without replacing, nor second names, the same.
TEST (FileReplacement, ANewFileTakesANameOnlyWhereNothingStandsAndNeverFollowsALinkPutThere)
{
    enum class When { never, beforeStaging, beforeTheCommit };

    struct Case
    {
        const char* label;
        When when;
        const char* what;   ///< "link", "file" or "folder"
        bool onFat;
    };

    const Case cases[] = {
        { "a free name", When::never, "", false },
        { "a link leading nowhere there before", When::beforeStaging, "link", false },
        { "a link leading nowhere put there before the commit", When::beforeTheCommit, "link", false },
        { "a file put there before the commit", When::beforeTheCommit, "file", false },
        { "a folder put there before the commit", When::beforeTheCommit, "folder", false },
        { "a free name on FAT", When::never, "", true },
        { "a file put there before the commit on FAT", When::beforeTheCommit, "file", true },
    };

    std::unique_ptr<FatMount> stick;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Testing::TempFolder here, elsewhere;
        auto folder = here.getFile();

        if (c.onFat)
        {
            if (stick == nullptr)
                stick = std::make_unique<FatMount> ("rw+");

            if (! stick->why.empty())
                continue; // no FAT file system here: the cases above hold for the others

            folder = stick->folder.getChildFile (juce::String ((int) (&c - cases)));
            ASSERT_TRUE (folder.createDirectory());
        }

        const auto victim = (elsewhere / "victim").getChildFile ("x.desktop");
        ASSERT_TRUE (victim.getParentDirectory().createDirectory());
        const auto name = folder.getChildFile ("kick.wav");

        const auto plant = [&]
        {
            if (juce::String (c.what) == "link")
                return ::symlink (victim.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8()) == 0;

            if (juce::String (c.what) == "file")
                return name.replaceWithText ("theirs");

            return name.createDirectory().wasOk();
        };

        if (c.when == When::beforeStaging)
        {
            ASSERT_TRUE (plant());
        }

        auto result = juce::Result::ok();

        {
            FileReplacement::StagedFile staged (name, FileReplacement::Replacing::nothing);
            result = staged.getStatus();

            if (result.wasOk())
            {
                ASSERT_TRUE (staged.write ("sample", 6).wasOk());

                if (c.when == When::beforeTheCommit)
                {
                    ASSERT_TRUE (plant());
                }

                result = staged.commit();
            }
        }

        EXPECT_FALSE (victim.exists()) << "nothing is written through a link";

        if (c.when == When::never)
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_EQ (name.loadFileAsString(), "sample");
            EXPECT_EQ (namesIn (folder), juce::StringArray { "kick.wav" });
            continue;
        }

        ASSERT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (name.getFullPathName())) << result.getErrorMessage();
        EXPECT_EQ (namesIn (folder), juce::StringArray { "kick.wav" }) << "the staged file is gone";

        if (juce::String (c.what) == "link")
        {
            EXPECT_TRUE (Platform::isLink (name));
        }
        else if (juce::String (c.what) == "file")
        {
            EXPECT_EQ (name.loadFileAsString(), "theirs");
        }
        else
        {
            EXPECT_TRUE (Platform::isFolder (name));
        }
    }
}
}
