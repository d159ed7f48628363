// SPDX-License-Identifier: GPL-3.0-or-later
// A save never changes who may use the file it replaces. In a folder an account shares with
// others, the file it saves may be another account's, or in a group it is not in; a new file
// put in its place would be the saver's. Such a file is written into instead, from a whole copy
// beside it that stays until the file holds all of it. A file the system keeps as it is (chattr
// +i, +a) is named as such; a new file made at a free name never follows a link put there.
#include "Support/FileReplacementFixtures.h"
#include "Support/KilledMidWrite.h"
#include "Support/OpenFolder.h"

#include "Utils/FileReplacement.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/InterruptedSaves.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"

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
#include <sys/syscall.h>
#include <sys/xattr.h>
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

// A write into another account's file that the file size limit cuts short, whose signal kills
// the process, or that a SIGKILL ends after its first block (as a crash or a logout would)
// leaves the file with a new head and an old tail at its old length, and the new bytes whole
// beside it under the name of the copy of an interrupted save, named in the failure. The file
// stays the other account's; the copy has its group and mode, so its owner reads it; and
// every read of the file as a document says that a save of it was interrupted, naming the
// copy, in place of taking it as good. The next save that completes makes the file whole and
// ends the copy, which stays as it is (a save removes only its own), and the file reads as
// good again: the saver's, which writes into the file again; the owner's, which cannot give a
// new file the group either; and one that puts a new file in its place (root's, which can
// give it all).
TEST (FileReplacement, AWriteIntoAnotherAccountsFileCutShortOrKilledKeepsTheNewBytesWholeBesideIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file needs root to make";

    const auto daemon = daemonAccount();
    ASSERT_TRUE (daemon.found) << "there is no account daemon";
    OpenFolder base ("velmora-owners");
    ASSERT_NE (base.folder, juce::File());

    const auto pattern = [] (size_t size, char first)
    {
        std::string bytes (size, '\0');

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) (first + (i * 7) % 26);

        return bytes;
    };

    // Longer than the first block a write into the file takes, and shorter than the old file.
    const auto oldBytes = pattern (320 * 1024, 'A'), newBytes = pattern (256 * 1024, 'a'), lastBytes = pattern (200 * 1024, 'a');

    enum class Stop { none, sizeLimit, sizeLimitSignal, kill };
    enum class NextSaver { saver, owner, root };

    struct Case
    {
        const char* label;
        Stop stop;
        size_t newHead;   ///< how many new bytes the file holds at its head
        NextSaver next;
    };

    const Case cases[] = {
        { "cut short by the file size limit", Stop::sizeLimit, 100 * 1000, NextSaver::saver },
        { "killed by the file size limit's signal", Stop::sizeLimitSignal, 100 * 1000, NextSaver::owner },
        { "killed by SIGKILL after its first block", Stop::kill, 64 * 1024, NextSaver::saver },
        { "killed by SIGKILL, then saved by root", Stop::kill, 64 * 1024, NextSaver::root },
    };

    int folderNumber = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto shared = base.make ("shared " + juce::String (++folderNumber), daemon.user, nogroup, 0775);
        const auto file = shared.getChildFile ("p.vlmra");
        ASSERT_TRUE (file.replaceWithData (oldBytes.data(), oldBytes.size()));
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), daemon.user, nogroup), 0);
        ASSERT_TRUE (setMode (file, 0664));

        const auto save = [&file] (const std::string& bytes, Stop stop)
        {
            FileReplacement::StagedFile staged (file);

            if (! staged.write (bytes.data(), bytes.size()).wasOk())
                return std::string ("the staged copy was not written");

            if (stop == Stop::sizeLimit || stop == Stop::sizeLimitSignal)
            {
                std::signal (SIGXFSZ, stop == Stop::sizeLimit ? SIG_IGN : SIG_DFL);
                const rlimit limit { 100 * 1000, 100 * 1000 };
                ::setrlimit (RLIMIT_FSIZE, &limit);
            }

            const auto committed = staged.commit();
            return committed.wasOk() ? std::string ("the write was done") : committed.getErrorMessage().toStdString();
        };

        std::string said;

        if (c.stop == Stop::kill)
        {
            const auto ended = Testing::runAsNobodyKilledAfterWrite ([&] { return save (newBytes, c.stop); });
            ASSERT_TRUE (ended.killed) << ended.said;
        }
        else
        {
            said = Testing::runAsNobody ([&] { return save (newBytes, c.stop); });
        }

        // The copy beside the file, under the name of the copy of an interrupted save of it.
        const auto copy = shared.getChildFile ("p (interrupted save).vlmra");
        ASSERT_EQ (namesIn (shared), (juce::StringArray { "p (interrupted save).vlmra", "p.vlmra" })) << "the account said: " << said;
        EXPECT_TRUE (bytesOf (copy) == juce::MemoryBlock (newBytes.data(), newBytes.size())) << "the new bytes are whole in the copy";
        EXPECT_EQ (statusOf (file).st_uid, daemon.user);
        EXPECT_EQ (statusOf (file).st_gid, nogroup);

        // A new head and an old tail, at the old length.
        const auto held = bytesOf (file);
        const std::string mixed (static_cast<const char*> (held.getData()), held.getSize());
        ASSERT_EQ (mixed.size(), oldBytes.size());
        EXPECT_EQ (mixed.substr (0, c.newHead), newBytes.substr (0, c.newHead));
        EXPECT_EQ (mixed.substr (newBytes.size()), oldBytes.substr (newBytes.size()));

        // The copy is the saver's, with the file's group and mode.
        EXPECT_EQ (statusOf (copy).st_uid, nobodyId);
        EXPECT_EQ (statusOf (copy).st_gid, nogroup);
        EXPECT_EQ (modeOf (copy), 0664);

        if (c.stop == Stop::sizeLimitSignal)
        {
            EXPECT_NE (said.find ("ended by signal " + std::to_string (SIGXFSZ)), std::string::npos) << said;
        }
        else if (c.stop == Stop::sizeLimit)
        {
            EXPECT_NE (said.find (file.getFullPathName().toStdString()), std::string::npos) << said;
            EXPECT_NE (said.find (copy.getFullPathName().toStdString()), std::string::npos) << said;
            EXPECT_NE (said.find (std::strerror (EFBIG)), std::string::npos) << said;
        }

        // Its owner is told, and reads the whole new content in the copy.
        const auto owners = Testing::runAsAccount (daemon.user, daemon.group, [&file, &copy, &newBytes]
        {
            const auto read = Platform::readWholeFile (file, FileSizeLimits::project, Platform::Reading::document);

            if (read.outcome != Platform::WholeFile::Outcome::interrupted)
                return std::string ("the file was read as good");

            const auto told = read.describeFailure().toStdString();

            if (told.find ("a save of it by another account (nobody, user id 65534) was interrupted") == std::string::npos
                || told.find (copy.getFullPathName().toStdString()) == std::string::npos)
                return "told: " + told;

            const auto whole = Platform::readWholeFile (copy, FileSizeLimits::project, Platform::Reading::document);
            return whole.wasRead() && whole.bytes == juce::MemoryBlock (newBytes.data(), newBytes.size()) ? std::string()
                                                                                                         : "the copy cannot be read: " + whole.describeFailure().toStdString();
        });

        EXPECT_EQ (owners, "");

        // The next save completes and ends the copy, which stays as it was.
        const auto saveLast = [&] { return save (lastBytes, Stop::none); };
        const auto saidLast = c.next == NextSaver::saver ? Testing::runAsNobody (saveLast)
                            : c.next == NextSaver::owner ? Testing::runAsAccount (daemon.user, daemon.group, saveLast)
                                                         : saveLast();
        EXPECT_EQ (saidLast, "the write was done");
        EXPECT_EQ (statusOf (file).st_uid, daemon.user);
        EXPECT_EQ (statusOf (file).st_gid, nogroup);
        EXPECT_EQ (namesIn (shared), (juce::StringArray { "p (interrupted save).vlmra", "p.vlmra" }));
        EXPECT_TRUE (bytesOf (copy) == juce::MemoryBlock (newBytes.data(), newBytes.size()));
        EXPECT_TRUE (bytesOf (file) == juce::MemoryBlock (lastBytes.data(), lastBytes.size()));
        EXPECT_TRUE (Platform::readWholeFile (file, FileSizeLimits::project, Platform::Reading::document).wasRead());
        EXPECT_FALSE (FileReplacement::findInterruptedSave (file).has_value());
    }
}

// A save of every kind of file killed as it writes into another account's file is never read
// as a good document: the one read of a whole file, as documents read (projects, templates,
// FX chain presets), and the project loader say that it was interrupted and where the whole
// new content is, which the file's owner can read and which is what the save was to write.
// The saver's next save completes it, and the file opens as good again; the copy stays.
TEST (FileReplacement, EveryKindOfSaveKilledAsItWritesIntoAnotherAccountsFileIsNeverReadAsGood)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file needs root to make";

    const auto daemon = daemonAccount();
    ASSERT_TRUE (daemon.found) << "there is no account daemon";

    SettingsFolder settings;
    OpenFolder base ("velmora-owners");
    ASSERT_NE (base.folder, juce::File());
    Testing::TempFolder scratch;
    int folderNumber = 0;

    // The owner is not in the file's group and others may not read it: only an access list
    // that names the owner lets it read the copy. Without lists, others may read both.
    const auto mode = Testing::whyNoAccessLists (base.folder).empty() ? 0660 : 0664;

    // A writer that works in a private folder beside the file leaves it there when it is
    // killed, as every job killed in its work does: that folder is not the save's to clear.
    const auto documentsIn = [] (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& name : namesIn (folder))
            if (! name.startsWith (".work-"))
                names.add (name);

        return names;
    };

    for (const auto& writer : writersAnAccountCanReach (settings))
    {
        SCOPED_TRACE (writer.label);
        const auto shared = base.make ("shared " + juce::String (++folderNumber), daemon.user, nogroup, 0775);
        const auto target = writer.target (shared);
        ASSERT_TRUE (writer.write (target, 1).wasOk());
        ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), daemon.user, nogroup), 0);
        ASSERT_TRUE (setMode (target, mode));

        // As long as what a save that is not stopped writes (a project's random code makes its
        // bytes differ from one save to the next), and not what the file held.
        const auto expected = writer.target (scratch.getFile().getChildFile (juce::String (folderNumber)));
        ASSERT_TRUE (expected.getParentDirectory().createDirectory());
        ASSERT_TRUE (writer.write (expected, 2).wasOk());
        const auto expectedSize = bytesOf (expected).getSize();
        const auto oldBytes = bytesOf (target);

        const auto ended = Testing::runAsNobodyKilledAfterWrite ([&writer, &target]
        {
            const auto written = writer.write (target, 2);
            return written.wasOk() ? std::string ("the save completed") : written.getErrorMessage().toStdString();
        });

        ASSERT_TRUE (ended.killed) << ended.said;
        const auto copyName = juce::String::fromUTF8 (FileReplacement::interruptedSaveNameFor (target.getFileName().toStdString(), 255).c_str());
        const auto copy = shared.getChildFile (copyName);
        ASSERT_EQ (documentsIn (shared), (juce::StringArray { copyName, target.getFileName() }));

        // The owner is told where the whole new content is, and reads it there.
        const auto owners = Testing::runAsAccount (daemon.user, daemon.group, [&target, &copy, expectedSize, &oldBytes]
        {
            const auto read = Platform::readWholeFile (target, FileSizeLimits::project, Platform::Reading::document);

            if (read.wasRead())
                return std::string ("the file was read as good");

            const auto told = read.describeFailure();

            if (! told.contains ("was interrupted") || ! told.contains (copy.getFullPathName()))
                return "told: " + told.toStdString();

            if (const auto loaded = ProjectFile::load (target); loaded.wasOk() || ! loaded.result.getErrorMessage().contains (copy.getFullPathName()))
                return "the project loader said: " + loaded.result.getErrorMessage().toStdString();

            const auto whole = Platform::readWholeFile (copy, FileSizeLimits::project);
            return whole.wasRead() && whole.bytes.getSize() == expectedSize && whole.bytes != oldBytes ? std::string()
                                                                                                       : std::string ("the copy is not what the save wrote");
        });

        EXPECT_EQ (owners, "");
        EXPECT_EQ (modeOf (copy), mode);

        EXPECT_EQ (writtenAsNobody (writer, target), "");
        EXPECT_EQ (documentsIn (shared), (juce::StringArray { copyName, target.getFileName() }));
        EXPECT_TRUE (Platform::readWholeFile (target, FileSizeLimits::project, Platform::Reading::document).wasRead());
        EXPECT_FALSE (FileReplacement::findInterruptedSave (target).has_value());
        EXPECT_EQ (statusOf (target).st_uid, daemon.user);
    }
}

// In a folder every account may write (1777, as /tmp), what another account puts at the name
// of the copy of an interrupted save of a file is no sign of anything: without the file's mark,
// which only an account that may write the file can set, a link, a file or a folder there is
// never taken for a copy, never followed, never removed, and the owner reads and saves the file
// as ever. An account that may not write the file cannot mark it; one that may, but put only a
// file at the name, has made no copy either.
TEST (FileReplacement, WhatAnotherAccountPutsAtTheCopysNameWithoutTheFilesMarkIsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file needs root to make";

    const auto daemon = daemonAccount();
    ASSERT_TRUE (daemon.found) << "there is no account daemon";
    OpenFolder base ("velmora-owners");
    ASSERT_NE (base.folder, juce::File());

    if (const auto why = whyNoAttributes (base.folder); ! why.empty())
        GTEST_SKIP() << why;

    const auto elsewhere = base.make ("daemon's own", daemon.user, daemon.group, 0755);
    const auto theirs = elsewhere.getChildFile ("their.vlmra");

    struct Case
    {
        const char* label;
        const char* what;    ///< "link", "file" or "folder"
        int fileMode;        ///< 0644: the planter may not write the file; 0666: it may
    };

    const Case cases[] = {
        { "a link to another file of the owner's", "link", 0644 },
        { "a file", "file", 0644 },
        { "a folder", "folder", 0644 },
        { "a file, by an account that may write the file but did not mark it", "file", 0666 },
    };

    int folderNumber = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto open = base.make ("open " + juce::String (++folderNumber), 0, 0, 01777);
        const auto file = open.getChildFile ("p.vlmra");
        const auto copy = open.getChildFile ("p (interrupted save).vlmra");
        ASSERT_TRUE (file.replaceWithText ("the old project"));
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), daemon.user, daemon.group), 0);
        ASSERT_TRUE (setMode (file, c.fileMode));
        ASSERT_TRUE (theirs.replaceWithText ("the owner's other project"));
        ASSERT_EQ (::chown (theirs.getFullPathName().toRawUTF8(), daemon.user, daemon.group), 0);
        ASSERT_TRUE (setMode (theirs, 0644));

        EXPECT_EQ (Testing::runAsNobody ([&]
        {
            const auto what = juce::String (c.what);
            const auto put = what == "link" ? ::symlink (theirs.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) == 0
                           : what == "file" ? copy.replaceWithText ("planted")
                                            : copy.createDirectory().wasOk();

            if (! put)
                return std::string ("could not put it there");

            if (c.fileMode == 0666)
                return std::string();

            // A mark naming it is refused to an account that may not write the file.
            struct stat planted {};
            ::lstat (copy.getFullPathName().toRawUTF8(), &planted);
            const auto mark = FileReplacement::Mark::of (copy.getFileName().toStdString(), planted).toValue();
            return ::setxattr (file.getFullPathName().toRawUTF8(), FileReplacement::markName, mark.data(), mark.size(), 0) != 0
                       ? std::string() : std::string ("the file was marked by an account that may not write it");
        }), "");

        const auto owners = Testing::runAsAccount (daemon.user, daemon.group, [&]
        {
            const auto read = Platform::readWholeFile (file, FileSizeLimits::project, Platform::Reading::document);

            if (! read.wasRead())
                return "the owner could not read its file: " + read.describeFailure().toStdString();

            const std::string text ("the new project");
            const auto saved = FileReplacement::replace (file, text.data(), text.size());
            return saved.wasOk() ? std::string() : saved.getErrorMessage().toStdString();
        });

        EXPECT_EQ (owners, "");
        EXPECT_EQ (file.loadFileAsString(), "the new project");
        EXPECT_EQ (theirs.loadFileAsString(), "the owner's other project") << "nothing is written through a link";
        EXPECT_EQ (namesIn (open), (juce::StringArray { "p (interrupted save).vlmra", "p.vlmra" })) << "what was put there stays";

        if (juce::String (c.what) == "file")
        {
            EXPECT_EQ (copy.loadFileAsString(), "planted");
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

// A save into another account's file killed at each of its steps leaves the file as it was, or
// a mark naming a copy that stands there whole (which counts), or a mark naming nothing that
// matches (which counts for nothing); a kill before the copy is named leaves the staged file,
// which the saver's next save removes and says so. That next save completes, leaves the file
// whole and unmarked, and leaves the copy (if one was left) as it is.
TEST (FileReplacement, ASaveKilledAtEachStepOfAWriteIntoTheFileLeavesAStateTheNextSaveEnds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file needs root to make";

    const auto daemon = daemonAccount();
    ASSERT_TRUE (daemon.found) << "there is no account daemon";
    OpenFolder base ("velmora-owners");
    ASSERT_NE (base.folder, juce::File());

    if (const auto why = whyNoAttributes (base.folder); ! why.empty())
        GTEST_SKIP() << why;

    const auto pattern = [] (size_t size, char first)
    {
        std::string bytes (size, '\0');

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) (first + (i * 7) % 26);

        return bytes;
    };

    const auto oldBytes = pattern (200 * 1024, 'A'), newBytes = pattern (150 * 1024, 'a'), lastBytes = pattern (100 * 1024, 'k');

    enum class Held { old, mixed, whole };

    struct Case
    {
        const char* label;
        long call;
        int calls;
        Held held;          ///< what the file holds after the kill
        bool copyCounts;    ///< the copy at the first name counts
        bool copyLeft;      ///< a copy stands at the first name
        bool stagedLeft;    ///< the staged file is left at a temporary name
        bool marked;        ///< the file carries a mark
    };

    // In the order of the save's steps (the staged file's sync is the first sync, the mark's
    // the second).
    const Case cases[] = {
        { "after its staged file is whole", SYS_fsync, 1, Held::old, false, false, true, false },
        { "after the mark is set", SYS_fsync, 2, Held::old, false, false, true, true },
        { "after the copy is named", SYS_renameat2, 1, Held::old, true, true, false, true },
        { "after its first write into the file", SYS_pwrite64, 1, Held::mixed, true, true, false, true },
        { "after the file is cut to length", SYS_ftruncate, 1, Held::whole, true, true, false, true },
        { "after its copy is removed", SYS_unlink, 1, Held::whole, false, false, false, true },
        { "after the mark is removed", SYS_fremovexattr, 1, Held::whole, false, false, false, false },
    };

    int folderNumber = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto shared = base.make ("shared " + juce::String (++folderNumber), daemon.user, nogroup, 0775);
        const auto file = shared.getChildFile ("p.vlmra");
        const auto copy = shared.getChildFile ("p (interrupted save).vlmra");
        ASSERT_TRUE (file.replaceWithData (oldBytes.data(), oldBytes.size()));
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), daemon.user, nogroup), 0);
        ASSERT_TRUE (setMode (file, 0664));

        const auto save = [&file] (const std::string& bytes)
        {
            juce::StringArray notes;
            const auto saved = FileReplacement::replace (file, bytes.data(), bytes.size(), &notes);
            return saved.wasOk() ? notes.joinIntoString ("\n").toStdString() : "failed: " + saved.getErrorMessage().toStdString();
        };

        const auto ended = Testing::runAsNobodyKilledAfterCall ([&] { return save (newBytes); }, c.call, c.calls);
        ASSERT_TRUE (ended.killed) << ended.said;

        const auto held = bytesOf (file);
        const std::string text (static_cast<const char*> (held.getData()), held.getSize());
        EXPECT_EQ (text == oldBytes, c.held == Held::old);
        EXPECT_EQ (text == newBytes, c.held == Held::whole);
        EXPECT_EQ (getxattr (file.getFullPathName().toRawUTF8(), FileReplacement::markName, nullptr, 0) > 0, c.marked);
        EXPECT_EQ (copy.existsAsFile(), c.copyLeft);

        const auto found = FileReplacement::findInterruptedSave (file);
        EXPECT_EQ (found.has_value(), c.copyCounts);
        EXPECT_EQ (Platform::readWholeFile (file, FileSizeLimits::project, Platform::Reading::document).wasRead(), ! c.copyCounts);

        if (c.copyLeft)
        {
            EXPECT_TRUE (bytesOf (copy) == juce::MemoryBlock (newBytes.data(), newBytes.size()));
        }

        juce::StringArray staged;

        for (const auto& name : namesIn (shared))
            if (name.startsWith (".p.vlmra."))
                staged.add (name);

        EXPECT_EQ (staged.size(), c.stagedLeft ? 1 : 0) << namesIn (shared).joinIntoString (", ");

        // The saver's next save completes, removes what it left and says so.
        const auto said = Testing::runAsNobody ([&] { return save (lastBytes); });
        EXPECT_EQ (said.rfind ("failed", 0), std::string::npos) << said;
        EXPECT_EQ (said.find ("Removed " + shared.getChildFile (staged.isEmpty() ? "-" : staged[0]).getFullPathName().toStdString()) != std::string::npos,
                   c.stagedLeft) << said;
        EXPECT_TRUE (bytesOf (file) == juce::MemoryBlock (lastBytes.data(), lastBytes.size()));
        EXPECT_LT (getxattr (file.getFullPathName().toRawUTF8(), FileReplacement::markName, nullptr, 0), 0);
        EXPECT_FALSE (FileReplacement::findInterruptedSave (file).has_value());
        EXPECT_EQ (namesIn (shared), (c.copyLeft ? juce::StringArray { "p (interrupted save).vlmra", "p.vlmra" } : juce::StringArray { "p.vlmra" }));
    }
}

// In a team's folder with the sticky bit (3775: members may not delete each other's files), uB's
// save into uA's project is killed as it writes. uA is asked about it, and reads the whole copy;
// a save of uA's completes and the file opens again at once, though the copy (uB's) stays, as
// the sticky bit keeps it. uA goes on in the copy and saves work into it; a third member, uC,
// then saves the project (its copy takes the next free name and goes), and so does uB: the
// project opens as good, and uA's work in the copy is never touched.
TEST (FileReplacement, InAStickyTeamFolderACompletedSaveEndsAnotherMembersCopyWhichKeepsWhatWasSavedIntoIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "other accounts' files need root to make";

    const auto daemon = daemonAccount();
    const auto* bin = ::getpwnam ("bin");
    ASSERT_TRUE (daemon.found && bin != nullptr) << "the accounts daemon and bin are needed";
    OpenFolder base ("velmora-owners");
    ASSERT_NE (base.folder, juce::File());

    if (const auto why = whyNoAttributes (base.folder); ! why.empty())
        GTEST_SKIP() << why;

    // Each member runs with the team's group, nogroup.
    const auto uA = daemon.user, uC = bin->pw_uid;
    const auto team = base.make ("team", 0, nogroup, 03775);
    const auto file = team.getChildFile ("Song.vlmra");
    const auto copy = team.getChildFile ("Song (interrupted save).vlmra");

    const auto saveAs = [&file] (const std::string& bytes) { return [&file, bytes]
    {
        const auto saved = FileReplacement::replace (file, bytes.data(), bytes.size());
        return saved.wasOk() ? std::string() : saved.getErrorMessage().toStdString();
    }; };

    const auto readAsDocument = [] (const juce::File& document)
    {
        const auto read = Platform::readWholeFile (document, FileSizeLimits::project, Platform::Reading::document);
        return read.wasRead() ? read.bytes.toString().toStdString() : "not read: " + read.describeFailure().toStdString();
    };

    const std::string oldText (100 * 1024, 'o'), uBsText (90 * 1024, 'b');
    ASSERT_EQ (Testing::runAsAccount (uA, nogroup, saveAs (oldText)), "");
    ASSERT_TRUE (setMode (file, 0664));

    const auto ended = Testing::runAsNobodyKilledAfterWrite ([&] { return saveAs (uBsText)(); });
    ASSERT_TRUE (ended.killed) << ended.said;

    // uA is told, and reads the whole copy.
    EXPECT_EQ (Testing::runAsAccount (uA, nogroup, [&]
    {
        const auto told = readAsDocument (file);
        return told.find ("was interrupted") != std::string::npos && told.find (copy.getFullPathName().toStdString()) != std::string::npos
                   && readAsDocument (copy) == uBsText ? std::string() : "told: " + told;
    }), "");

    // uA saves newer work whole: the file opens as it is at once; uB's copy stays.
    EXPECT_EQ (Testing::runAsAccount (uA, nogroup, saveAs ("uA's newer work")), "");
    EXPECT_EQ (Testing::runAsAccount (uA, nogroup, [&] { return readAsDocument (file); }), "uA's newer work");
    EXPECT_EQ (readAsDocument (copy), uBsText);

    // uA goes on in the copy, and saves work into it.
    EXPECT_EQ (Testing::runAsAccount (uA, nogroup, [&]
    {
        const std::string work ("uA's work in the copy");
        const auto saved = FileReplacement::replace (copy, work.data(), work.size());
        return saved.wasOk() ? std::string() : saved.getErrorMessage().toStdString();
    }), "");

    // uC and uB save the project: each completes, and the copy keeps uA's work.
    EXPECT_EQ (Testing::runAsAccount (uC, nogroup, saveAs ("uC's save")), "");
    EXPECT_EQ (readAsDocument (file), "uC's save");
    EXPECT_EQ (Testing::runAsNobody (saveAs ("uB's save")), "");
    EXPECT_EQ (Testing::runAsAccount (uA, nogroup, [&] { return readAsDocument (file); }), "uB's save");
    EXPECT_EQ (copy.loadFileAsString(), "uA's work in the copy");
    EXPECT_EQ (namesIn (team), (juce::StringArray { "Song (interrupted save).vlmra", "Song.vlmra" }));
    EXPECT_EQ (statusOf (file).st_uid, uA);
}
}
