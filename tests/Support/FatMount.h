// SPDX-License-Identifier: GPL-3.0-or-later
// A FAT file system, mounted through FUSE for a test: one that holds no modes, owners or
// attributes, as a memory stick does.
#pragma once

#include "Support/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** The first of `name` found in the program folders (the system's own included). */
    inline std::string programNamed (const std::string& name)
    {
        const auto* path = std::getenv ("PATH");
        const auto folders = juce::StringArray::fromTokens (juce::String (path != nullptr ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin", ":", "");

        for (const auto& folder : folders)
            if (const auto candidate = folder.toStdString() + "/" + name; ! folder.isEmpty() && ::access (candidate.c_str(), X_OK) == 0)
                return candidate;

        return {};
    }

    /** A FAT image of `megabytes` mounted through FUSE (fusefat, with the FUSE `options`) on a
        folder of its own that every account may enter: a file system that holds no modes,
        owners or attributes, as a memory stick does. Unmounted when the object goes; its
        program ends with this process whatever happens to it. */
    class FatMount
    {
    public:
        explicit FatMount (const std::string& options, int megabytes = 16)
        {
            const auto fusefat = programNamed ("fusefat"), mkfs = programNamed ("mkfs.vfat");

            if (::geteuid() != 0)
                why = "mounting a file system needs root";
            else if (::access ("/dev/fuse", R_OK | W_OK) != 0)
                why = "there is no /dev/fuse (" + std::string (std::strerror (errno)) + ")";
            else if (fusefat.empty() || mkfs.empty())
                why = "fusefat and mkfs.vfat (packages fusefat and dosfstools) are not installed";

            if (! why.empty())
                return;

            const auto image = (imageFolder / "stick.img").getFullPathName().toStdString();
            juce::ChildProcess format;

            if (juce::File (image).create().failed() || ::truncate (image.c_str(), (off_t) megabytes << 20) != 0
                || ! format.start (juce::StringArray { mkfs.c_str(), "-n", "VELMORA", image.c_str() }))
            {
                why = "the FAT image could not be made";
                return;
            }

            const auto said = format.readAllProcessOutput();

            if (! format.waitForProcessToFinish (60 * 1000) || format.getExitCode() != 0)
            {
                why = "mkfs.vfat failed: " + said.toStdString();
                return;
            }

            char pattern[] = "/tmp/velmora-fat-XXXXXX";

            if (::mkdtemp (pattern) == nullptr || ::chmod (pattern, 0755) != 0)
            {
                why = "no mount point: " + std::string (std::strerror (errno));
                return;
            }

            folder = juce::File (pattern);
            const std::string point (pattern);
            const auto parent = ::getpid();
            program = ::fork();

            if (program == 0)
            {
                // The file system goes with the test: its program ends when the test's does.
                ::prctl (PR_SET_PDEATHSIG, SIGTERM);

                if (::getppid() != parent)
                    ::_exit (1);

                if (const auto quiet = ::open ("/dev/null", O_RDWR); quiet >= 0)
                {
                    ::dup2 (quiet, 1);
                    ::dup2 (quiet, 2);
                }

                ::execl (fusefat.c_str(), "fusefat", "-f", "-s", "-o", options.c_str(), image.c_str(), point.c_str(), (char*) nullptr);
                ::_exit (127);
            }

            // Mounted once the folder is FUSE's, which the program makes it before it serves.
            for (auto until = juce::Time::getMillisecondCounter() + 20000; juce::Time::getMillisecondCounter() < until;)
            {
                if (struct statfs info {}; ::statfs (point.c_str(), &info) == 0 && info.f_type == 0x65735546)
                    return;

                if (int status = 0; program < 0 || ::waitpid (program, &status, WNOHANG) == program)
                {
                    program = -1;
                    why = "fusefat ended without mounting the image";
                    return;
                }

                juce::Thread::sleep (10);
            }

            why = "fusefat did not mount the image within 20 s";
        }

        ~FatMount()
        {
            if (folder != juce::File() && ::umount2 (folder.getFullPathName().toRawUTF8(), 0) != 0)
                ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);

            if (program > 0)
            {
                int status = 0;
                auto until = juce::Time::getMillisecondCounter() + 10000;

                while (::waitpid (program, &status, WNOHANG) == 0)
                {
                    if (juce::Time::getMillisecondCounter() > until)
                    {
                        ::kill (program, SIGKILL);
                        ::waitpid (program, &status, 0);
                        break;
                    }

                    juce::Thread::sleep (10);
                }
            }

            if (folder != juce::File())
                ::rmdir (folder.getFullPathName().toRawUTF8());
        }

        std::string why;     ///< why there is no mount; empty when there is
        juce::File folder;   ///< where the image is mounted

    private:
        TempFolder imageFolder;
        pid_t program = -1;

        JUCE_DECLARE_NON_COPYABLE (FatMount)
    };

    /** How a failure to change the mode of a new file in `folder` reads: what the save meets
        there ("" when the change is made). */
    inline std::string whatChangingAModeGives (const juce::File& folder)
    {
        const auto probe = folder.getChildFile ("mode probe");
        const auto fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd < 0)
            return "no probe: " + std::string (std::strerror (errno));

        const auto changed = ::fchmod (fd, 0640) == 0;
        const auto why = changed ? std::string() : std::string (std::strerror (errno));
        ::close (fd);
        ::unlink (probe.getFullPathName().toRawUTF8());
        return why;
    }
}
