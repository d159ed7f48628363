// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/OneInstanceProgram.h"

#include <cstdlib>

namespace Velmora::Testing
{
namespace
{
    constexpr int turnTimeoutMs = 5 * 60 * 1000;
    constexpr int otherInstanceTimeoutMs = 60 * 1000;
    constexpr int endTimeoutMs = 30 * 1000;

    /** Whether the lock of that name could be had within the time, and so is free. */
    bool waitUntilFree (const juce::String& lockName, int timeoutMs)
    {
        juce::InterProcessLock lock (lockName);

        if (! lock.enter (timeoutMs))
            return false;

        lock.exit();
        return true;
    }

    /** False when CTest runs this test beside others without the lock declared for it. Only
        the suite's runner gives the tests displays through CTest's resources. */
    bool isDeclaredWhereNeeded (const juce::String& lockName)
    {
        if (std::getenv ("CTEST_RESOURCE_GROUP_COUNT") == nullptr)
            return true;

        const auto* declared = std::getenv ("VELMORA_TEST_LOCKS");
        return declared != nullptr && juce::StringArray::fromTokens (declared, ",", {}).contains (lockName);
    }
}

OneInstanceProgram::OneInstanceProgram (const juce::String& applicationName)
    : lockName ("juceAppLock_" + applicationName), turn ("velmora-tests-turn-" + lockName)
{
    if (! isDeclaredWhereNeeded (lockName))
    {
        problem = "this test starts \"" + applicationName + "\", which allows one instance on the machine, "
                  "but its suite is not listed in tests/MachineWideLocks.cmake";
        return;
    }

    holdsTurn = turn.enter (turnTimeoutMs);

    if (! holdsTurn)
        problem = "no turn at \"" + applicationName + "\" within five minutes: a test of another test run keeps it";
    else if (! waitUntilFree (lockName, otherInstanceTimeoutMs))
        problem = "another instance of \"" + applicationName + "\" has held its lock (" + lockName
                  + " under /var/tmp) for a minute: end it first";
}

OneInstanceProgram::~OneInstanceProgram()
{
    if (problem.isEmpty())
        end();

    if (holdsTurn)
        turn.exit();
}

::testing::AssertionResult OneInstanceProgram::isReady() const
{
    if (problem.isNotEmpty())
        return ::testing::AssertionFailure() << problem;

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OneInstanceProgram::end()
{
    // The lock goes as the process ends, so that is what is waited for. The process is not
    // asked whether it still runs: asked once more after its end, the framework forgets the
    // exit code the test may still read.
    program.kill();

    if (! waitUntilFree (lockName, endTimeoutMs))
        return ::testing::AssertionFailure() << lockName << " is still held 30 seconds after the program was killed";

    return ::testing::AssertionSuccess();
}
}
