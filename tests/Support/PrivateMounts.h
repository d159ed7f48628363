// SPDX-License-Identifier: GPL-3.0-or-later
// File systems mounted for one test alone: a small tmpfs (a full disk, a RAM-disk /tmp), a
// folder made read-only.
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
        the object: the file systems mounted through it are seen by this thread alone, and by
        the threads it starts meanwhile (which take its namespace), and go with it. Needs root;
        `why` says why not where it cannot be had. */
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

        bool isReady() const { return why.empty(); }

        /** A tmpfs with these options (such as "size=1m") on `folder`. */
        bool mountTmpfs (const juce::File& folder, const std::string& options)
        {
            const auto at = folder.getFullPathName().toStdString();
            return remember (at, ::mount ("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()));
        }

        /** `folder` bound onto itself and made read-only there. */
        bool makeReadOnly (const juce::File& folder)
        {
            const auto at = folder.getFullPathName().toStdString();
            return remember (at, ::mount (at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr))
                && ::mount (nullptr, at.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        }

        std::string why;

    private:
        bool remember (const std::string& at, int result)
        {
            if (result != 0)
                return false;

            mounted.push_back (at);
            return true;
        }

        int original = -1;
        std::vector<std::string> mounted;
    };
}
