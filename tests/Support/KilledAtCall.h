// SPDX-License-Identifier: GPL-3.0-or-later
// A process ended by SIGKILL just before one of its system calls, chosen by what the call is and
// what it names, as a crash, a logout or `strace -e inject=renameat2:signal=SIGKILL:when=3` ends
// it: no destructor, no handler, nothing after.
#pragma once

#include "Support/KilledMidWrite.h"

#include <array>
#include <functional>
#include <string>

#include <sys/types.h>

namespace Velmora::Testing
{
    /** A system call the traced process is about to make. */
    struct TracedCall
    {
        pid_t process = 0;
        long number = -1;                          ///< SYS_renameat2, SYS_write, ...
        std::array<unsigned long long, 6> arguments {};

        /** The text argument `index` points to (a path), read from the process. */
        std::string text (int index) const;

        /** Where the descriptor given as argument `index` leads (/proc/<pid>/fd/<n>). */
        std::string descriptorPath (int index) const;
    };

    /** Runs `body` in a forked process that this one traces (ptrace, as strace does), as the
        account `become` makes it (true when it could), and ends it with SIGKILL just before
        the first call `killBefore` answers true for (it sees every call, in order, and may
        count). Where it answers true for none, the body runs to its end and `said` holds what
        it returned (and how the process ended, where it did not end well). Root only. */
    KilledProcess runKilledBeforeCall (const std::function<bool()>& become, const std::function<std::string()>& body,
                                       const std::function<bool (const TracedCall&)>& killBefore);
}
