// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/OneInstanceProgram.h"

#include "Support/SanitizerSlowdown.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Velmora::Testing
{
namespace
{
    constexpr int readyTimeoutMs = 10 * 1000;
    constexpr int endTimeoutMs = 30 * 1000;

    /** Whether no process holds the lock: it is missing, or could be locked (and let go). */
    bool isFree (const juce::File& lockFile)
    {
        const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);

        if (fd < 0)
            return errno == ENOENT;

        const bool free = ::flock (fd, LOCK_EX | LOCK_NB) == 0;
        ::close (fd);
        return free;
    }

    bool waitUntilFree (const juce::File& lockFile, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (timeoutMs * sanitizerSlowdown());

        while (! isFree (lockFile))
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            juce::Thread::sleep (20);
        }

        return true;
    }
}

OneInstanceProgram::OneInstanceProgram (const juce::File& lockFileToWatch)
    : lockFile (lockFileToWatch)
{
}

OneInstanceProgram::~OneInstanceProgram()
{
    if (! ended)
        end();
}

::testing::AssertionResult OneInstanceProgram::isReady() const
{
    if (! waitUntilFree (lockFile, readyTimeoutMs))
        return ::testing::AssertionFailure() << "an instance of this account's holds " << lockFile.getFullPathName();

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OneInstanceProgram::end()
{
    // The lock goes as the process ends, so that is what is waited for. The process is not
    // asked whether it still runs: asked once more after its end, the framework forgets the
    // exit code the test may still read.
    ended = true;
    program.kill();

    if (! waitUntilFree (lockFile, endTimeoutMs))
        return ::testing::AssertionFailure() << lockFile.getFullPathName() << " is still held 30 seconds after the program was killed";

    return ::testing::AssertionSuccess();
}
}
