// SPDX-License-Identifier: GPL-3.0-or-later
// A second account for tests of what a program run as root does with another account's home:
// "nobody", with a home of its own, and a look at what lies there.
#pragma once

#include "Support/AsNobody.h"
#include "Utils/FolderListing.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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
        static constexpr uid_t nobody = nobodyAccount;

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

        /** How a program started by `startWithThisHome` ended. */
        struct Run
        {
            bool ended = false;         ///< within the time given (else it was killed)
            juce::uint32 exitCode = 0;
            juce::String output;        ///< its standard output and error
        };

        /** The words that start a program with this home as its HOME and the XDG folders and
            the temporary folder unset, as a run of root's through `sudo -E` starts it. */
        juce::StringArray withThisHome (const juce::String& program) const
        {
            return { "env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME", "-u", "XDG_STATE_HOME", "-u", "XDG_CACHE_HOME",
                     "-u", "TMPDIR", "HOME=" + folder.getFullPathName(), program };
        }

        /** Starts `program` as this process's account with this home (withThisHome) and waits
            at most `timeoutMs` for its end. */
        Run startWithThisHome (const juce::String& program, int timeoutMs) const
        {
            return startAndWait (withThisHome (program), timeoutMs);
        }

        /** The folders of this home's that a run keeping nobody's XDG variables (`su` without
            `-`) names: two that exist (a config folder and a runtime folder, 0700, nobody's,
            made by the first call) and two that do not yet, to be made below the home. */
        std::vector<std::pair<const char*, juce::File>> xdgFolders() const
        {
            const std::vector<std::pair<const char*, juce::File>> folders {
                { "XDG_CONFIG_HOME", folder.getChildFile ("cfg") },
                { "XDG_DATA_HOME", folder.getChildFile (".local/share") },
                { "XDG_STATE_HOME", folder.getChildFile (".local/state") },
                { "XDG_RUNTIME_DIR", folder.getChildFile ("run") },
            };

            for (const auto* made : { "cfg", "run" })
            {
                const auto path = folder.getChildFile (made).getFullPathName();

                // One that cannot be given to nobody is not left as root's.
                if (::mkdir (path.toRawUTF8(), 0700) == 0 && ::chown (path.toRawUTF8(), nobody, nobody) != 0)
                    ::rmdir (path.toRawUTF8());
            }

            return folders;
        }

        /** The words that start a program with `ownHome` as its HOME (the running account's
            own) and XDG folders of this home's (xdgFolders), the temporary folder unset. */
        juce::StringArray withItsXdgFolders (const juce::String& program, const juce::File& ownHome) const
        {
            juce::StringArray words { "env", "-u", "XDG_CACHE_HOME", "-u", "TMPDIR", "HOME=" + ownHome.getFullPathName() };

            for (const auto& [variable, named] : xdgFolders())
                words.add (juce::String (variable) + "=" + named.getFullPathName());

            words.add (program);
            return words;
        }

        /** Starts the words as this process's account and waits at most `timeoutMs` for
            their end. */
        static Run startAndWait (const juce::StringArray& words, int timeoutMs)
        {
            Run run;
            juce::ChildProcess child;

            if (! child.start (words, juce::ChildProcess::wantStdErr))
                return run;

            run.ended = child.waitForProcessToFinish (timeoutMs);

            if (! run.ended)
                child.kill();

            run.output = child.readAllProcessOutput();
            run.exitCode = child.getExitCode();
            return run;
        }

        /** Runs `body` as nobody in a process of its own (runAsNobody). */
        static std::string run (const std::function<std::string()>& body) { return runAsNobody (body); }

        juce::File folder;
    };
}
