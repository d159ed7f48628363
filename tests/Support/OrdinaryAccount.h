// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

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
        velmoratest's user, group and supplementary groups, the umask 002 such an account gets
        on Debian and Ubuntu, and a fresh HOME of its own (the tests' main makes one); its
        outcome is this test's.

        Elsewhere the test runs here, as the account running the tests, which must have a
        private group as useradd gives one (its name the account's, listing no one else): the
        test looks that up in the name service itself and never asks the code under test.

            const auto account = OrdinaryAccount::forThisTest();
            if (account.ranInItsOwnProcess()) return;
            if (! account.canRunHere()) GTEST_SKIP() << account.why;
    */
    struct OrdinaryAccount
    {
        enum class Where { here, inItsOwnProcess, nowhere };

        Where where = Where::here;
        std::string why;   ///< why the test cannot run (nowhere)

        bool ranInItsOwnProcess() const noexcept { return where == Where::inItsOwnProcess; }
        bool canRunHere() const noexcept { return where == Where::here; }

        /** As root: runs the current test as velmoratest and says it ran there, adding a
            failure to this test when that run failed or did not end within two minutes; a skip
            there, or no mount namespace to be had here, is nowhere, with the reason. Otherwise
            here, or nowhere when this account has no private group (in the run as velmoratest
            that is a failure too). */
        static OrdinaryAccount forThisTest();

        /** True in the process a run as root started as velmoratest. */
        static bool isTheTestAccountsRun();
    };
}
