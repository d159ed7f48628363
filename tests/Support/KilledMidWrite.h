// SPDX-License-Identifier: GPL-3.0-or-later
// A second account's process ended by SIGKILL in the middle of writing into a file, at a point
// it cannot see coming, as a crash, a logout or `strace -e inject=pwrite64:signal=SIGKILL` ends
// it: no destructor, no handler, nothing after.
#pragma once

#include <functional>
#include <string>

namespace Velmora::Testing
{
    /** How the process of runAsNobodyKilledAfterWrite ended. */
    struct KilledProcess
    {
        bool killed = false;   ///< it was ended by SIGKILL right after that write
        std::string said;      ///< what the body returned, had it run to its end; or why it could not run
    };

    /** Runs `body` as nobody in a forked process that this one traces (ptrace, as strace does)
        and ends with SIGKILL as soon as its `writes`th write at a position in a file (pwrite64,
        the call a save that writes into a file in place makes, and no other writer here) has
        returned: that write done, the process gone before its next step. Where the body makes
        fewer such writes, it runs to its end and `said` holds what it returned (and how the
        process ended, where it did not end well). Waits for that process alone, which either
        reaches the write or ends. Root only. */
    KilledProcess runAsNobodyKilledAfterWrite (const std::function<std::string()>& body, int writes = 1);

    /** The same, ended right after its `calls`th system call numbered `call` (SYS_fsetxattr,
        SYS_renameat2, ...) has returned: a kill at any step of a save. */
    KilledProcess runAsNobodyKilledAfterCall (const std::function<std::string()>& body, long call, int calls = 1);
}
