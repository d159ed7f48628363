// SPDX-License-Identifier: GPL-3.0-or-later
// A second account for tests of what a program run as root does with another account's home:
// "nobody", with a home of its own, and a look at what lies there.
#pragma once

#include "Utils/FolderListing.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** A home of nobody's below /tmp (0700, as useradd makes one), removed with what it holds
        when the object goes. Root only. */
    struct NobodysHome
    {
        static constexpr uid_t nobody = 65534;

        NobodysHome()
        {
            char pattern[] = "/tmp/velmora-home-XXXXXX";

            if (::mkdtemp (pattern) != nullptr && ::chown (pattern, nobody, nobody) == 0)
                folder = juce::File (pattern);
        }

        ~NobodysHome()
        {
            if (folder != juce::File())
                Velmora::Platform::deleteRecursively (folder);
        }

        bool isReady() const noexcept { return folder != juce::File(); }

        /** Every item in the home and the home itself (links not followed), each with its
            owner and mode, sorted: a program that made something there changed this. */
        juce::StringArray itemsWithOwners() const
        {
            juce::StringArray items;
            auto add = [&items] (const juce::File& item)
            {
                struct stat info {};
                const bool there = ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0;
                items.add (item.getFullPathName() + (there ? " uid " + juce::String ((int) info.st_uid) + " mode "
                                                                 + juce::String::formatted ("%o", (unsigned) (info.st_mode & 07777))
                                                           : juce::String (" gone")));
            };

            add (folder);

            for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
                add (item);

            items.sort (false);
            return items;
        }

        /** Runs `body` as nobody in a process of its own and gives what it returns, or why
            that process did not end well. */
        static std::string run (const std::function<std::string()>& body)
        {
            int channel[2];

            if (::pipe (channel) != 0)
                return "no pipe";

            const auto child = ::fork();

            if (child == 0)
            {
                ::close (channel[0]);
                const auto said = ::setgroups (0, nullptr) == 0 && ::setresgid (nobody, nobody, nobody) == 0
                                      && ::setresuid (nobody, nobody, nobody) == 0
                                  ? body()
                                  : std::string ("could not become nobody");
                const bool wrote = ::write (channel[1], said.data(), said.size()) == (ssize_t) said.size();
                ::_exit (wrote ? 0 : 1);
            }

            ::close (channel[1]);
            std::string said;
            char buffer[256];

            for (ssize_t got; child > 0 && (got = ::read (channel[0], buffer, sizeof (buffer))) > 0;)
                said.append (buffer, (size_t) got);

            ::close (channel[0]);
            int status = 0;

            if (child < 0 || ::waitpid (child, &status, 0) != child)
                return "no child";

            if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
                return "the child did not end well (status " + std::to_string (status) + "): " + said;

            return said;
        }

        juce::File folder;
    };
}
