// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace Velmora::Testing
{
    /** A program, started by a test, that allows only one instance of itself per account (the
        installer; the desktop program allows several): while it runs it holds a lock file of
        the account's own below its HOME, and a later start of the same account says that one
        is running and ends. Every test process has a HOME of its own, so tests that start such
        a program run side by side; only starts within one test meet.

        The test starts the program through `process()`. Going out of scope, or `end`, kills
        it and waits until its lock is free again, so that the test's next start finds it free. */
    class OneInstanceProgram
    {
    public:
        /** For the program whose running instance holds (flock) `lockFile`. */
        explicit OneInstanceProgram (const juce::File& lockFile);
        ~OneInstanceProgram();

        /** Success when no instance holds the lock (waited for at most ten seconds). */
        ::testing::AssertionResult isReady() const;

        juce::ChildProcess& process() noexcept { return program; }

        /** Kills the program and waits (bounded) until its lock is free. */
        ::testing::AssertionResult end();

    private:
        const juce::File lockFile;
        bool ended = false;
        juce::ChildProcess program;
        JUCE_DECLARE_NON_COPYABLE (OneInstanceProgram)
    };
}
