// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/KilledAtCall.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velmora::Testing
{
namespace
{
    pid_t waitFor (pid_t child, int& status)
    {
        // __WALL waits for the child whichever way it was cloned. A signal that interrupts the
        // wait only restarts it; on another error -1 comes back, which is why callers compare the
        // result with the child's id.
        auto waited = ::waitpid (child, &status, __WALL);

        while (waited < 0 && errno == EINTR)
            waited = ::waitpid (child, &status, __WALL);

        return waited;
    }

    std::string howItEnded (int status)
    {
        if (WIFSIGNALED (status))
            return "; the process was ended by signal " + std::to_string (WTERMSIG (status)) + " (" + ::strsignal (WTERMSIG (status)) + ")";

        if (WIFEXITED (status) && WEXITSTATUS (status) != 0)
            return "; the process ended with status " + std::to_string (WEXITSTATUS (status));

        return {};
    }
}

std::string TracedCall::text (int index) const
{
    // In this file a position is an address in the process, so the argument's value serves as the
    // offset to read from.
    const auto memory = "/proc/" + std::to_string (process) + "/mem";
    const auto fd = ::open (memory.c_str(), O_RDONLY | O_CLOEXEC);
    std::string read;

    if (fd < 0)
        return read;

    char buffer[256];
    auto at = (off_t) arguments[(size_t) index];

    // Reads up to 256 bytes at a time until the closing zero: a path of 300 characters takes two
    // reads, the second finding the zero at its byte 44. Memory that cannot be read ends the loop
    // with what was gathered, and once 4096 characters are there no further piece is read.
    for (ssize_t got; read.size() < 4096 && (got = ::pread (fd, buffer, sizeof (buffer), at)) > 0; at += got)
    {
        const auto end = std::find (buffer, buffer + got, '\0');
        read.append (buffer, end);

        if (end != buffer + got)
            break;
    }

    ::close (fd);
    return read;
}

std::string TracedCall::descriptorPath (int index) const
{
    // The cast keeps the low 32 bits, where a descriptor sits: AT_FDCWD becomes -100, which has no
    // link there, so the result is empty.
    const auto link = "/proc/" + std::to_string (process) + "/fd/" + std::to_string ((int) arguments[(size_t) index]);
    char target[4096];
    const auto length = ::readlink (link.c_str(), target, sizeof (target));
    return length > 0 ? std::string (target, (size_t) length) : std::string();
}

KilledProcess runKilledBeforeCall (const std::function<bool()>& become, const std::function<std::string()>& body,
                                   const std::function<bool (const TracedCall&)>& killBefore)
{
    KilledProcess ended;
    int channel[2];

    if (::pipe (channel) != 0)
    {
        ended.said = "no pipe";
        return ended;
    }

    const auto child = ::fork();

    if (child == 0)
    {
        ::close (channel[0]);

        // Traced from here on; stopped until the tracer is ready.
        if (::ptrace (PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit (2);

        ::raise (SIGSTOP);
        // The tracer steps through everything from here, so `killBefore` is also asked about the
        // calls `become` makes and about the write to the pipe below.
        const auto said = become() ? body() : std::string ("could not become the account");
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

    // The first stop is the child's own SIGSTOP. TRACESYSGOOD marks system call stops for the loop
    // below, and EXITKILL ends the child should this process end first.
    if (waitFor (child, status) != child || ! WIFSTOPPED (status)
        || ::ptrace (PTRACE_SETOPTIONS, child, nullptr, (void*) (long) (PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0)
    {
        ended.said = "the process could not be traced: " + std::string (std::strerror (errno));
        ::kill (child, SIGKILL);
        waitFor (child, status);
        ::close (channel[0]);
        return ended;
    }

    int signalToPass = 0;
    bool over = false;

    // From one system call's entry or exit to the next, until the process ends or is ended.
    while (! over && ::ptrace (PTRACE_SYSCALL, child, nullptr, (void*) (long) signalToPass) == 0)
    {
        signalToPass = 0;

        if (waitFor (child, status) != child || WIFEXITED (status) || WIFSIGNALED (status))
            break;

        if (! WIFSTOPPED (status))
            continue;

        if (WSTOPSIG (status) != (SIGTRAP | 0x80))
        {
            // A signal meant for the process: it gets it, as it would untraced.
            signalToPass = WSTOPSIG (status) == SIGSTOP || WSTOPSIG (status) == SIGTRAP ? 0 : WSTOPSIG (status);
            continue;
        }

        __ptrace_syscall_info info {};

        // A call stops the process twice, on entry and on exit; passing over the exits means
        // `killBefore` is asked once per call, while the kernel has yet to carry it out.
        if (::ptrace (PTRACE_GET_SYSCALL_INFO, child, (void*) sizeof (info), &info) <= 0 || info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;

        TracedCall call;
        call.process = child;
        call.number = (long) info.entry.nr;

        for (size_t i = 0; i < call.arguments.size(); ++i)
            call.arguments[i] = info.entry.args[i];

        if (killBefore (call))
        {
            ::kill (child, SIGKILL);

            // Other stops may be reported before the end, so this waits until the end itself is,
            // which also leaves no zombie.
            while (waitFor (child, status) == child && ! WIFEXITED (status) && ! WIFSIGNALED (status))
                ;

            ended.killed = WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL;
            over = true;
        }
    }

    if (! over && ! WIFEXITED (status) && ! WIFSIGNALED (status))
    {
        ::kill (child, SIGKILL);
        waitFor (child, status);
    }

    char buffer[256];

    // Reads until end of file, which comes because this process closed its writing end after the
    // fork and the child's went with the child.
    for (ssize_t got; (got = ::read (channel[0], buffer, sizeof (buffer))) > 0;)
        ended.said.append (buffer, (size_t) got);

    ::close (channel[0]);

    if (! ended.killed)
        ended.said += howItEnded (status);

    return ended;
}
}
