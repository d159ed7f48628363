// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <string>

namespace Velmora::Testing
{
    /** Runs a test of who may change what as an ordinary account. Root reads every account
        file and writes everywhere, so a test that runs only as root (as CI does) cannot see
        what such an account meets: the system's gshadow, which only root may read, say.

        Where the tests run as root, `forThisTest` runs the current test again, in a process of
        its own, as the account "velmoratest": in a mount namespace of its own whose
        /etc/passwd, group, shadow and gshadow are copies of the system's (owners and modes
        kept; the two shadow files mode 0640, owner root, group shadow, as Debian ships them)
        with the accounts added as `useradd -U` adds them: velmoratest with its private group,
        velmorapeer likewise, and the group velmorashared that lists both. That process takes
        velmoratest's user, supplementary groups and the primary group asked for (its private
        group, or velmorashared), the umask 002 such an account gets on Debian and Ubuntu, and
        a fresh HOME of its own (the tests' main makes one); its outcome is this test's. Where
        that cannot be done (no mount namespace to be had, say), the test fails, naming why: a
        suite run as root never passes such a test untried.

        Elsewhere the test runs here, as the account running the tests, whose primary group
        must be as asked (a private group as useradd gives one: its name the account's, listing
        no one else; or one that lists another account): the test looks that up in the name
        service itself and never asks the code under test.

            if (! OrdinaryAccount::goesOnHere()) return;
    */
    struct OrdinaryAccount
    {
        enum class Where { here, inItsOwnProcess, nowhere };

        /** The primary group the account runs with: its own private group, or a group that
            lists another account too (some sites give every user one such group, "users"). */
        enum class PrimaryGroup { own, shared };

        Where where = Where::here;
        std::string why;   ///< why the test cannot run (nowhere)

        bool ranInItsOwnProcess() const noexcept { return where == Where::inItsOwnProcess; }
        bool canRunHere() const noexcept { return where == Where::here; }

        /** As root: runs the current test as velmoratest and says it ran there, adding a
            failure to this test when that run failed or did not end within two minutes, or
            when it cannot be made (nowhere, with the reason); a skip there is nowhere, with its
            reason. Otherwise here, or nowhere when this account's primary group is not as asked
            (in the run as velmoratest that is a failure too). */
        static OrdinaryAccount forThisTest (PrimaryGroup primaryGroup = PrimaryGroup::own);

        /** forThisTest as a test begins: true when the test goes on in this process (as the
            account); false when it ran in its own process, or cannot run (then it is marked
            skipped here, with the reason), and the test returns at once. */
        static bool goesOnHere (PrimaryGroup primaryGroup = PrimaryGroup::own);

        /** True in the process a run as root started as velmoratest. */
        static bool isTheTestAccountsRun();

        /** Writes `content` into the new file `copy` (never an existing name or a link), which
            only its maker can read (0600) until the content is whole; then gives it `owner`,
            `group` and `mode`. How the copies of the account files are made, so that no
            password hash can be read from them by another account on the way. Empty when done,
            else why not. */
        static std::string writeAccountFile (const juce::File& copy, juce::InputStream& content, uid_t owner, gid_t group, mode_t mode);
    };
}
