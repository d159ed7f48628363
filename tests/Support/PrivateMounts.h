// SPDX-License-Identifier: GPL-3.0-or-later
// File systems a test mounts where only its own thread sees them.
#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** The calling thread in a mount namespace of its own whose mounts do not reach the
        system's (as `unshare --mount --propagation private` gives a process), for the life of
        the object: what is mounted through it is seen by this thread (and the processes it
        starts) alone, and goes with it. Root only; `why` says why not where it cannot be had. */
    class PrivateMounts
    {
    public:
        PrivateMounts()
        {
            if (::geteuid() != 0)
            {
                why = "mounting a file system needs root";
                return;
            }

            original = ::open ("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);

            if (original < 0 || ::unshare (CLONE_NEWNS) != 0)
            {
                why = std::string ("no mount namespace of its own: ") + std::strerror (errno);
                return;
            }

            if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                why = std::string ("the mounts could not be made private: ") + std::strerror (errno);
        }

        ~PrivateMounts()
        {
            for (auto at = mounted.rbegin(); at != mounted.rend(); ++at)
                ::umount2 (at->c_str(), MNT_DETACH);

            if (original >= 0)
            {
                ::setns (original, CLONE_NEWNS);
                ::close (original);
            }
        }

        /** A tmpfs with these options (such as "size=8m,nr_inodes=100") on `folder`; false, with
            the reason in `why`, when it cannot be mounted. */
        bool mountTmpfs (const juce::File& folder, const std::string& options)
        {
            const auto at = folder.getFullPathName().toStdString();

            if (! why.empty())
                return false;

            if (::mount ("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
            {
                why = "no tmpfs could be mounted on " + at + ": " + std::strerror (errno);
                return false;
            }

            mounted.push_back (at);
            return true;
        }

        std::string why;   ///< empty while the thread has mounts of its own

    private:
        int original = -1;
        std::vector<std::string> mounted;

        PrivateMounts (const PrivateMounts&) = delete;
        PrivateMounts& operator= (const PrivateMounts&) = delete;
    };
}
