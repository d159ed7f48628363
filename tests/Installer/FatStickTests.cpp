// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/AsNobody.h"
#include "Support/FatMount.h"
#include "Support/NobodysHome.h"

#include "Utils/AccessLists.h"
#include "Utils/OtherUsers.h"
#include "Worker/FileWriting.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FatStickTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    /** Installs into `folder` and uninstalls again with the roots below `base`; empty when
        both ended well and left nothing of the installation in `folder`'s parent, else what
        went wrong. */
    std::string installAndUninstall (const juce::File& base, const juce::File& folder)
    {
        const auto roots = makeRoots (base);
        const auto payload = makeTestPayload();
        RecordingReporter reporter;
        Installer::InstallWorker worker (*payload, roots, reporter, [] { return false; });

        worker.performInstall (folder);

        if (reporter.installEnds != 1 || ! reporter.failures.isEmpty())
            return "the install: " + reporter.failures.joinIntoString ("; ").toStdString();

        if (! folder.getChildFile (Installer::InstallNames::programFile).existsAsFile()
            || ! folder.getChildFile (Installer::InstallNames::templatesFolder).isDirectory())
            return "the install wrote no program or templates in " + folder.getFullPathName().toStdString();

        worker.performUninstall (true);

        if (reporter.uninstallEnds != 1 || ! reporter.failures.isEmpty())
            return "the uninstall: " + reporter.failures.joinIntoString ("; ").toStdString();

        if (folder.exists())
            return "the uninstall left " + folder.getFullPathName().toStdString() + ": "
                 + treeBelow (folder).joinIntoString (", ").toStdString();

        if (! folder.getParentDirectory().isDirectory())
            return "the uninstall removed the user's folder " + folder.getParentDirectory().getFullPathName().toStdString();

        return {};
    }

    /** How making a folder's mode as the installer does reads in `folder` ("" when it is made). */
    std::string whatChangingAFoldersModeGives (const juce::File& folder)
    {
        const auto probe = folder.getChildFile ("mode probe");

        if (! probe.createDirectory())
            return "no folder could be made";

        const auto fd = ::open (probe.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const auto changed = fd >= 0 && ::fchmod (fd, 0755) == 0;
        const auto said = changed ? std::string() : std::string (std::strerror (errno));

        if (fd >= 0)
            ::close (fd);

        ::rmdir (probe.getFullPathName().toRawUTF8());
        return said;
    }
}

// A FAT memory stick (here a FAT image through FUSE) holds no modes: the installer made its
// folder there, then failed to give it its mode (ENOSYS) and stopped with "Could not create the
// folder ... (Function not implemented)", leaving the folder behind. Its folders keep the modes
// the stick gives them, and it installs into and uninstalls from a folder there: as root, and
// as an account the stick is mounted for (uid=, allow_other and default_permissions, so that
// the kernel holds every other account to the modes the stick shows).
TEST (InstallWorker, InstallsIntoAndUninstallsFromAFolderOfAFatStick)
{
    {
        SCOPED_TRACE ("as root");
        FatMount stick ("rw+");

        if (! stick.why.empty())
            GTEST_SKIP() << "no FAT file system can be mounted here: " << stick.why;

        ASSERT_EQ (whatChangingAFoldersModeGives (stick.folder), std::strerror (ENOSYS));
        const auto apps = stick.folder.getChildFile ("Apps");
        EXPECT_EQ (Installer::FileWriting::createFolder (apps.getChildFile ("Velmora")).getErrorMessage(), "");
        EXPECT_TRUE (apps.getChildFile ("Velmora").isDirectory());
        apps.getChildFile ("Velmora").deleteFile();

        const TempFolder base;
        EXPECT_EQ (installAndUninstall (base.getFile(), apps.getChildFile ("Velmora")), "");
    }

    {
        SCOPED_TRACE ("as an account the stick is mounted for");
        FatMount stick ("rw+,allow_other,default_permissions,uid=65534,gid=65534");
        ASSERT_EQ (stick.why, "");
        const NobodysHome home;
        ASSERT_TRUE (home.isReady());
        const auto folder = stick.folder.getChildFile ("Apps/Velmora");

        const auto said = runAsNobody ([&]
        {
            if (const auto gives = whatChangingAFoldersModeGives (stick.folder); gives != std::strerror (ENOSYS))
                return "changing a folder's mode there gives \"" + gives + "\", not ENOSYS";

            if (! folder.getParentDirectory().createDirectory())
                return std::string ("the account cannot make a folder on its stick");

            return installAndUninstall (home.folder.getChildFile ("roots"), folder);
        });

        EXPECT_EQ (said, "");
    }
}

// On a stick that FUSE lets every account write (mounted allow_other without
// default_permissions), the install made Apps/Velmora and only then refused the place ("can be
// changed by other users"), leaving both folders on the stick. The folder that would hold what
// it makes is judged before anything is made there, by the rule the uninstall judges the
// folders it removes from: the install is refused, naming that folder, and nothing is left on
// the stick. As root, and as the account the stick is mounted for.
TEST (InstallWorker, OnAStickEveryAccountMayWriteARefusedInstallLeavesNothingThere)
{
    struct Case
    {
        const char* label;
        const char* options;
        bool asNobody;
        const char* installFolder;   ///< below the stick
        const char* made;            ///< the first folder it would make on the stick, when not the install folder's parent
    };

    const Case cases[] = {
        { "as root, into a folder of its top", "rw+,allow_other", false, "Velmora", nullptr },
        { "as root, into a folder of a folder to be made", "rw+,allow_other", false, "Apps/Velmora", "Apps" },
        { "as root, two folders to be made on the way", "rw+,allow_other", false, "Apps/Audio/Velmora", "Apps/Audio" },
        { "as the account it is mounted for", "rw+,allow_other,uid=65534,gid=65534", true, "Apps/Velmora", "Apps" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FatMount stick (c.options);

        if (! stick.why.empty())
            GTEST_SKIP() << "no FAT file system can be mounted here: " << stick.why;

        // The stick's own entries (its volume label shows as one).
        const auto before = treeBelow (stick.folder);
        const auto top = stick.folder.getFullPathName();
        const auto expected = "Installation failed: The folder " + top + " can be changed by other users"
                            + (c.made != nullptr ? " (" + top + "/" + c.made + " would be made in it)" : juce::String())
                            + ", so the uninstall could not remove an installation there; nothing was installed.";

        const auto install = [&] (const juce::File& base) -> std::string
        {
            const auto roots = makeRoots (base);
            const auto payload = makeTestPayload();
            RecordingReporter reporter;
            Installer::InstallWorker worker (*payload, roots, reporter, [] { return false; });
            worker.performInstall (stick.folder.getChildFile (c.installFolder));

            if (reporter.installEnds != 0 || reporter.failures.size() != 1)
                return "it was not refused once: " + reporter.failures.joinIntoString ("; ").toStdString();

            return reporter.failures[0] == expected ? std::string() : "it said: " + reporter.failures[0].toStdString();
        };

        if (c.asNobody)
        {
            const NobodysHome home;
            ASSERT_TRUE (home.isReady());
            EXPECT_EQ (runAsNobody ([&] { return install (home.folder.getChildFile ("roots")); }), "");
        }
        else
        {
            const TempFolder base;
            EXPECT_EQ (install (base.getFile()), "");
        }

        EXPECT_EQ (treeBelow (stick.folder), before) << "the refused install left something on the stick";
    }
}

// Whether others may change a folder on a stick is what they may do there, not only the modes
// it shows. Through FUSE with allow_other but without default_permissions the kernel checks no
// mode and fusefat none either: another account writes into a folder shown as 0700 and its
// owner's alone, so that folder counts as one others can change. With default_permissions the
// modes shown (from the mount's uid, gid and umask) hold; without allow_other no other account
// enters at all.
TEST (OtherUsers, OnAStickOthersCanChangeAFolderExactlyWhereTheyCanWriteInIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system and a second account need root";

    struct Case
    {
        const char* options;
        bool othersCanWrite;
    };

    // daemon (uid 1) has the stick; nobody is the other account.
    const Case cases[] = {
        { "rw+", false },
        { "rw+,allow_other,default_permissions,uid=1,gid=1", false },
        { "rw+,allow_other,default_permissions,uid=1,gid=1,umask=0", true },
        { "rw+,allow_other,uid=1,gid=1", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options);
        FatMount stick (c.options);

        if (! stick.why.empty())
            GTEST_SKIP() << "no FAT file system can be mounted here: " << stick.why;

        const auto apps = stick.folder.getChildFile ("Apps");
        ASSERT_TRUE (apps.createDirectory());

        const auto written = runAsNobody ([&]
        {
            const auto fd = ::open (apps.getChildFile ("planted").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

            if (fd < 0)
                return std::string ("no");

            ::close (fd);
            return std::string();
        });

        ASSERT_EQ (written.empty(), c.othersCanWrite) << "the stick is not as this case means it";

        struct stat info {};
        ASSERT_EQ (::stat (apps.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (Velmora::OtherUsers::canChange (info, Velmora::AccessList::of (apps.getFullPathName().toRawUTF8()),
                                                   Velmora::OtherUsers::Accounts::ofThisSystem(), true),
                   c.othersCanWrite);
    }
}
}
