// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a piece of a test as a second account, "nobody", in a process of its own.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velmora::Testing
{
    inline constexpr uid_t nobodyAccount = 65534;

    /** Makes this process the account `user` with the group `group` alone, no other groups.
        False when it cannot (only root can). */
    inline bool becomeAccount (uid_t user, gid_t group)
    {
        return ::setgroups (0, nullptr) == 0 && ::setresgid (group, group, group) == 0 && ::setresuid (user, user, user) == 0;
    }

    /** Makes this process nobody: its user and group, no other groups. False when it cannot
        (only root can). */
    inline bool becomeNobody()
    {
        return becomeAccount (nobodyAccount, nobodyAccount);
    }

    /** Runs `body` in a forked process once `become` made it another account (true when it
        could), and gives what it returns, empty when all went well. A process that ends
        otherwise than by returning (a crash, a signal, an exit of its own) adds how it ended,
        so a case whose process died never passes. Root only. */
    inline std::string runAs (const std::function<bool()>& become, const std::function<std::string()>& body)
    {
        int channel[2];

        if (::pipe (channel) != 0)
            return "no pipe";

        const auto child = ::fork();

        if (child == 0)
        {
            ::close (channel[0]);
            const auto said = become() ? body() : std::string ("could not become the account");
            const bool wrote = ::write (channel[1], said.data(), said.size()) == (ssize_t) said.size();
            ::_exit (wrote ? 0 : 1);
        }

        ::close (channel[1]);
        std::string said;
        char buffer[256];

        for (ssize_t got; child > 0 && (got = ::read (channel[0], buffer, sizeof (buffer))) > 0;)
            said.append (buffer, (size_t) got);

        ::close (channel[0]);

        if (child < 0)
            return "no child";

        int status = 0;
        auto waited = ::waitpid (child, &status, 0);

        while (waited < 0 && errno == EINTR)
            waited = ::waitpid (child, &status, 0);

        if (waited != child)
            return said + "; the account's process could not be waited for: " + std::strerror (errno);

        if (WIFSIGNALED (status))
            return said + "; the account's process was ended by signal " + std::to_string (WTERMSIG (status)) + " ("
                 + ::strsignal (WTERMSIG (status)) + ")";

        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return said + "; the account's process ended with status " + std::to_string (WIFEXITED (status) ? WEXITSTATUS (status) : status);

        return said;
    }

    /** Runs `body` as the account `user` with the group `group` alone (runAs). Root only. */
    inline std::string runAsAccount (uid_t user, gid_t group, const std::function<std::string()>& body)
    {
        return runAs ([user, group] { return becomeAccount (user, group); }, body);
    }

    /** Runs `body` as nobody (its user and group, no other groups) in a forked process and gives
        what it returns, empty when all went well (runAs). Root only. */
    inline std::string runAsNobody (const std::function<std::string()>& body)
    {
        return runAs (becomeNobody, body);
    }
}
