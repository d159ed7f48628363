// SPDX-License-Identifier: GPL-3.0-or-later
// Runs commands as an ordinary user, the way a user's host would meet an exported plug-in:
// "nobody" when the tests run as root (as CI does), else the user running the tests.
#pragma once

#include "Utils/FolderListing.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Velmora::Testing
{
    class NormalUser
    {
    public:
        static constexpr uid_t nobodyId = 65534;

        /** Makes a folder of the user's own below /tmp (mode 0700); the user can reach nothing
            of the test's sandbox, so whatever it must read goes in here. */
        NormalUser()
        {
            char pattern[] = "/tmp/velmora-user-XXXXXX";

            if (::mkdtemp (pattern) != nullptr)
            {
                home = juce::File (pattern);

                if (isOtherUser() && ::chown (pattern, nobodyId, nobodyId) != 0)
                    home = juce::File();
            }
        }

        ~NormalUser()
        {
            if (home != juce::File())
                Velmora::Platform::deleteRecursively (home);
        }

        bool isReady() const noexcept { return home != juce::File(); }

        /** True when the commands run as "nobody" rather than as the current user. */
        static bool isOtherUser() noexcept { return ::geteuid() == 0; }

        /** The user's own folder. */
        const juce::File& getFolder() const noexcept { return home; }

        /** Hands a file (or a folder and everything in it) the test made over to the user. */
        bool giveToUser (const juce::File& item) const
        {
            if (! isOtherUser())
                return true;

            bool ok = ::chown (item.getFullPathName().toRawUTF8(), nobodyId, nobodyId) == 0;

            if (item.isDirectory())
                for (const auto& entry : juce::RangedDirectoryIterator (item, true, "*", juce::File::findFilesAndDirectories))
                    ok = ::lchown (entry.getFile().getFullPathName().toRawUTF8(), nobodyId, nobodyId) == 0 && ok;

            return ok;
        }

        struct Outcome
        {
            int exitCode = -1;
            juce::String output;
        };

        /** Runs `command` as the user with umask 022 and a clean environment whose HOME (and so
            every per-user folder) is `userHome`. No X display is passed on. */
        Outcome run (const juce::StringArray& command, const juce::File& userHome) const
        {
            juce::StringArray args;

            if (isOtherUser())
                args.addArray ({ "setpriv", "--reuid=" + juce::String (nobodyId), "--regid=" + juce::String (nobodyId),
                                 "--clear-groups", "--" });

            args.addArray ({ "env", "-i", "HOME=" + userHome.getFullPathName(), "PATH=/usr/bin:/bin",
                             "LANG=C.UTF-8", "TMPDIR=" + userHome.getFullPathName(),
                             "sh", "-c", "umask 022 && exec \"$@\"", "sh" });
            args.addArray (command);

            Outcome outcome;
            juce::ChildProcess process;

            if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            {
                outcome.output = "could not start " + args.joinIntoString (" ");
                return outcome;
            }

            outcome.output = process.readAllProcessOutput();
            process.waitForProcessToFinish (60000);
            outcome.exitCode = (int) process.getExitCode();
            return outcome;
        }

        /** The "key=value" lines of an output. */
        static juce::StringPairArray valuesOf (const juce::String& output)
        {
            juce::StringPairArray values;

            for (const auto& line : juce::StringArray::fromLines (output))
                if (line.containsChar ('='))
                    values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

            return values;
        }

    private:
        juce::File home;

        JUCE_DECLARE_NON_COPYABLE (NormalUser)
    };

    /** The lines of velmora_bundle_probe's output (standard output and error together) that
        the probe did not print itself: whatever the plug-in it hosted wrote there. */
    inline juce::StringArray linesNotFromTheProbe (const juce::String& output)
    {
        static const juce::StringArray keys { "name", "vendor", "version", "category", "instrument", "presets", "rms", "peakHz" };
        juce::StringArray foreign;

        for (const auto& line : juce::StringArray::fromLines (output.trimEnd()))
        {
            const auto key = line.upToFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf (".", false, false);

            if (! line.containsChar ('=') || ! keys.contains (key))
                foreign.add (line);
        }

        return foreign;
    }
}
