// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <csignal>

#include <sys/resource.h>

namespace Velmora::Testing
{
    /** For the life of the object: no file this process writes may grow past `largestFile`
        bytes (as under `ulimit -f`), and SIGXFSZ is ignored, as the desktop program and the
        installer ignore it from the start of their `main`; a write past the limit then fails
        with EFBIG. For tests of what a writer makes of that failure. That the programs
        themselves ignore the signal is tested by starting them under a limit
        (ProgramStarts.h, underFileSizeLimit), with the signal at its default. */
    class ScopedFileSizeLimit
    {
    public:
        explicit ScopedFileSizeLimit (rlim_t largestFile)
        {
            ::getrlimit (RLIMIT_FSIZE, &before);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limit = before;
            limit.rlim_cur = std::min (largestFile, before.rlim_max);
            set = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
        }

        ~ScopedFileSizeLimit()
        {
            ::setrlimit (RLIMIT_FSIZE, &before);
            std::signal (SIGXFSZ, previousHandler);
        }

        bool isSet() const noexcept { return set; }

    private:
        rlimit before {};
        void (*previousHandler) (int) = SIG_DFL;
        bool set = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
    };
}
