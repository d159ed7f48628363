// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace Velmora::Testing
{
    /** A program, started by a test, that allows only one instance of itself on the machine
        (the installer; the desktop program allows several). The framework lets such a program
        run once per machine: the first instance holds a lock on the file "juceAppLock_" and its
        name under /var/tmp, and a later start hands its command line over and ends at once. So
        two tests that start it at the same moment end one another's program, even from two
        checkouts.

        Under the suite's runner, the test's suite must be listed in tests/MachineWideLocks.cmake:
        CTest then runs the tests of that program one at a time and says so to each in
        VELMORA_TEST_LOCKS, and a test of a suite not listed is refused, whatever runs beside it.
        Test runs of other checkouts on this machine take turns through a lock of the tests' own,
        and an instance that is no test's (a user's, or one a killed test left behind) is waited
        for, then named.

        The test starts the program through `process()`. Going out of scope, or `end`, kills
        it and waits until its lock is free again, so the next test's program finds it free. */
    class OneInstanceProgram
    {
    public:
        /** Takes the turn at the program of that name (its application name, which names its lock). */
        explicit OneInstanceProgram (const juce::String& applicationName);
        ~OneInstanceProgram();

        /** Success when the turn is held and no other instance holds the program's lock. */
        ::testing::AssertionResult isReady() const;

        juce::ChildProcess& process() noexcept { return program; }

        /** Kills the program and waits (bounded) until its lock is free. */
        ::testing::AssertionResult end();

    private:
        const juce::String lockName;
        juce::InterProcessLock turn;
        bool holdsTurn = false;
        juce::String problem;
        juce::ChildProcess program;
        JUCE_DECLARE_NON_COPYABLE (OneInstanceProgram)
    };
}
