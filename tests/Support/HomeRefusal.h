// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop program and the installer, each started as root, do with another account's
// home and XDG folders, and that each starts with XDG folders of the account's own elsewhere.
#pragma once

#include "Support/NobodysHome.h"
#include "Support/PlantedNames.h"
#include "Support/SanitizerSlowdown.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** Why a program cannot be tried here as root with another account's home or XDG folders:
        there is no X display for its window, or no second account (that needs root). Empty
        when it can. */
    inline std::string whyAnotherAccountsFoldersCannotBeTried()
    {
        if (! hasDisplay())
            return "no X display (run the suite under xvfb-run)";

        if (::geteuid() != 0)
            return "two accounts need root";

        return {};
    }

    /** Starts `program` as root with nobody's home as its HOME (as `sudo -E` starts it) and
        checks that it stops at once with exit code 1, saying that `who` cannot start and naming
        the account to run it as, and that nothing in that home was made or changed. */
    inline void expectAnotherAccountsHomeRefused (const NobodysHome& home, const juce::String& program, const juce::String& who)
    {
        const auto before = home.itemsWithOwners();
        const auto run = home.startWithThisHome (program, (int) (30000 * sanitizerSlowdown()));
        ASSERT_TRUE (run.ended) << "it did not stop: " << run.output;
        EXPECT_EQ (run.exitCode, 1u);
        EXPECT_EQ (run.output, who + " cannot start: the home folder " + home.folder.getFullPathName()
                                   + " belongs to nobody, not to root, which it runs as, and it makes nothing in another account's "
                                     "home. Run it as nobody (not through sudo -E, which keeps the caller's HOME), or as root with "
                                     "root's own HOME.\n");
        EXPECT_EQ (home.itemsWithOwners(), before) << "nothing was made in nobody's home";
    }

    /** Starts `program` as root with `ownHome` (root's own) as its HOME but nobody's XDG
        folders (as `su` without `-` starts it: NobodysHome::withItsXdgFolders) and checks that
        it stops at once with exit code 1, naming each variable, its folder (or where it would
        be made) and its owner and saying how to run instead, and that nothing in that home
        was made or changed. */
    inline void expectAnotherAccountsXdgFoldersRefused (const NobodysHome& home, const juce::File& ownHome,
                                                         const juce::String& program, const juce::String& who)
    {
        const auto words = home.withItsXdgFolders (program, ownHome);
        const auto before = home.itemsWithOwners();
        const auto run = NobodysHome::startAndWait (words, (int) (30000 * sanitizerSlowdown()));
        ASSERT_TRUE (run.ended) << "it did not stop: " << run.output;
        EXPECT_EQ (run.exitCode, 1u);

        juce::StringArray clauses, variables;
        juce::String unset ("env");

        for (const auto& [variable, folder] : home.xdgFolders())
        {
            clauses.add (juce::String (variable) + " names the folder " + folder.getFullPathName() + ", which "
                         + (folder.isDirectory() ? juce::String()
                                                 : "does not exist yet and would be made in " + home.folder.getFullPathName() + ", which ")
                         + "belongs to nobody");
            variables.add (variable);
            unset << " -u " << variable;
        }

        EXPECT_EQ (run.output, who + " cannot start: " + clauses.joinIntoString ("; ")
                                   + "; not to root, which it runs as, and it makes nothing in another account's folders. Run it "
                                     "as nobody, or as root without " + variables.joinIntoString (", ", 0, variables.size() - 1)
                                   + " and " + variables[variables.size() - 1] + " (" + unset
                                   + "; su without - and sudo -E keep the caller's).\n");
        EXPECT_EQ (home.itemsWithOwners(), before) << "nothing was made in nobody's home";
    }

    /** The words that start `program` with XDG folders of this account's own below `own`,
        elsewhere than their defaults: the config, data, state (`own`/state) and cache folders,
        none of them there yet, and a runtime folder (`own`/run, 0700) made here. Empty when
        the runtime folder could not be made. */
    inline juce::StringArray withXdgFoldersOfItsOwn (const juce::File& own, const juce::String& program)
    {
        const auto runtime = own.getChildFile ("run");

        if (! runtime.createDirectory() || ::chmod (runtime.getFullPathName().toRawUTF8(), 0700) != 0)
            return {};

        return { "env", "XDG_CONFIG_HOME=" + own.getChildFile ("cfg").getFullPathName(),
                 "XDG_DATA_HOME=" + own.getChildFile ("data/share").getFullPathName(),
                 "XDG_STATE_HOME=" + own.getChildFile ("state").getFullPathName(),
                 "XDG_CACHE_HOME=" + own.getChildFile ("cache").getFullPathName(),
                 "XDG_RUNTIME_DIR=" + runtime.getFullPathName(), program };
    }

    /** Starts `program` as this account with `variable` naming each name nobody took in /tmp
        first (its folder, its link to that folder, its link to a folder of this account's:
        PlantedNames, whose ownTarget the caller has made) and checks that it stops at once with
        exit code 1, saying that `who` cannot start, whose the name is, and nothing of su or
        sudo (this account used neither), and that nothing was made in them. */
    inline void expectNamesAnotherAccountTookRefused (const PlantedNames& planted, const juce::String& program,
                                                      const juce::String& who, const juce::String& variable)
    {
        const std::pair<juce::File, const char*> names[] = {
            { planted.folder(), "belongs to nobody" },
            { planted.linkToFolder(), "is a link that belongs to nobody" },
            { planted.linkToOwn(), "is a link that belongs to nobody" },
        };

        for (const auto& [named, clause] : names)
        {
            SCOPED_TRACE (named.getFullPathName());
            const auto run = NobodysHome::startAndWait ({ "env", variable + "=" + named.getFullPathName(), program },
                                                        (int) (30000 * sanitizerSlowdown()));
            ASSERT_TRUE (run.ended) << "it did not stop: " << run.output;
            EXPECT_EQ (run.exitCode, 1u);
            EXPECT_EQ (run.output, who + " cannot start: " + variable + " names the folder " + named.getFullPathName() + ", which "
                                       + clause + "; not to " + runningAccountName() + ", which it runs as, and it makes nothing in "
                                       "another account's folders. Run it without " + variable + " (env -u " + variable + ").\n");
        }

        for (const auto& folder : { planted.folder(), planted.ownTarget() })
            EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0)
                << "something was made in " << folder.getFullPathName();
    }
}
