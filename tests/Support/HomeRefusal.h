// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Support/NobodysHome.h"
#include "Support/SanitizerSlowdown.h"

#include <gtest/gtest.h>

namespace Velmora::Testing
{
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
}
