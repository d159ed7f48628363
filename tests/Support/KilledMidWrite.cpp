// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/KilledMidWrite.h"

#include "Support/AsNobody.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velmora::Testing
{
namespace
{
    pid_t waitFor (pid_t child, int& status)
    {
        auto waited = ::waitpid (child, &status, __WALL);

        while (waited < 0 && errno == EINTR)
            waited = ::waitpid (child, &status, __WALL);

        return waited;
    }

    std::string howItEnded (int status)
    {
        if (WIFSIGNALED (status))
            return "; the account's process was ended by signal " + std::to_string (WTERMSIG (status)) + " (" + ::strsignal (WTERMSIG (status)) + ")";

        // An exit with 0 adds nothing; 1 is what the child gives when its text did not go whole
        // into the pipe.
        if (WIFEXITED (status) && WEXITSTATUS (status) != 0)
            return "; the account's process ended with status " + std::to_string (WEXITSTATUS (status));

        return {};
    }
}

KilledProcess runAsNobodyKilledAfterWrite (const std::function<std::string()>& body, int writes)
{
    return runAsNobodyKilledAfterCall (body, SYS_pwrite64, writes);
}

KilledProcess runAsNobodyKilledAfterCall (const std::function<std::string()>& body, long call, int writes)
{
    KilledProcess ended;
    int channel[2];

    if (::pipe (channel) != 0)
    {
        ended.said = "no pipe";
        return ended;
    }

    // The child works on a copy of this process's memory, so what `body` returns comes back
    // through the pipe alone.
    const auto child = ::fork();

    if (child == 0)
    {
        ::close (channel[0]);

        // Traced from here on; stopped until the tracer is ready.
        if (::ptrace (PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit (2);

        ::raise (SIGSTOP);
        // The count takes in matching calls of becomeNobody() and, for SYS_write, the one that
        // sends the text, as both run under the tracer.
        const auto said = becomeNobody() ? body() : std::string ("could not become nobody");
        const bool wrote = ::write (channel[1], said.data(), said.size()) == (ssize_t) said.size();
        ::_exit (wrote ? 0 : 1);
    }

    ::close (channel[1]);

    if (child < 0)
    {
        ::close (channel[0]);
        ended.said = "no child";
        return ended;
    }

    int status = 0;

    if (waitFor (child, status) != child || ! WIFSTOPPED (status)
        || ::ptrace (PTRACE_SETOPTIONS, child, nullptr, (void*) (long) (PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0)
    {
        ended.said = "the account's process could not be traced: " + std::string (std::strerror (errno));
        ::kill (child, SIGKILL);
        waitFor (child, status);
        ::close (channel[0]);
        return ended;
    }

    int written = 0, signalToPass = 0;
    // `inWrite` carries the call's identity from its entry to its exit, since the exit's
    // information holds the result but no call number.
    bool inWrite = false, over = false;

    // From one system call's entry or exit to the next, until the process ends or is ended.
    while (! over && ::ptrace (PTRACE_SYSCALL, child, nullptr, (void*) (long) signalToPass) == 0)
    {
        signalToPass = 0;

        if (waitFor (child, status) != child || WIFEXITED (status) || WIFSIGNALED (status))
            break;

        if (! WIFSTOPPED (status))
            continue;

        // TRACESYSGOOD adds 0x80 to the stop signal of a system call, 5 | 128 = 133, so a plain
        // SIGTRAP is not mistaken for one.
        if (WSTOPSIG (status) != (SIGTRAP | 0x80))
        {
            // A signal meant for the process: it gets it, as it would untraced.
            signalToPass = WSTOPSIG (status) == SIGSTOP || WSTOPSIG (status) == SIGTRAP ? 0 : WSTOPSIG (status);
            continue;
        }

        __ptrace_syscall_info info {};

        if (::ptrace (PTRACE_GET_SYSCALL_INFO, child, (void*) sizeof (info), &info) <= 0)
            continue;

        if (info.op == PTRACE_SYSCALL_INFO_ENTRY)
        {
            // Set afresh at each entry. With `writes` 2, the first matching exit makes `written`
            // 1, an unrelated call clears the flag so its exit is not counted, and the next
            // matching exit makes it 2 and kills. Failed calls count as well, as the result is not
            // looked at.
            inWrite = (long) info.entry.nr == call;
        }
        else if (info.op == PTRACE_SYSCALL_INFO_EXIT && inWrite && ++written == writes)
        {
            ::kill (child, SIGKILL);

            while (waitFor (child, status) == child && ! WIFEXITED (status) && ! WIFSIGNALED (status))
                ;

            ended.killed = WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL;
            over = true;
        }
    }

    // The process can still be alive here only when tracing or waiting failed; it is ended and
    // reaped so that the read below finds the end of the pipe.
    if (! over && ! WIFEXITED (status) && ! WIFSIGNALED (status))
    {
        ::kill (child, SIGKILL);
        waitFor (child, status);
    }

    char buffer[256];

    for (ssize_t got; (got = ::read (channel[0], buffer, sizeof (buffer))) > 0;)
        ended.said.append (buffer, (size_t) got);

    ::close (channel[0]);

    if (! ended.killed)
        ended.said += howItEnded (status);

    return ended;
}
}
