// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/NobodysProcess.h"

#include "Support/AsNobody.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velmora::Testing
{
// Forks a child that becomes nobody and talks to the test over two pipes, one carrying the stop
// request and one the report lines. The parent keeps its two ends and the child's id as shared
// state, which `readLine` and `stop` rely on. `start` must come first, and `stop` then drains the
// report before it reaps the child.
bool NobodysProcess::start (const Body& body, const std::string& ready, std::string& error)
{
    int control[2], report[2];

    if (::pipe (control) != 0 || ::pipe (report) != 0)
    {
        error = "no pipes";
        return false;
    }

    child = ::fork();

    if (child == 0)
    {
        ::close (control[1]);
        ::close (report[0]);

        if (! becomeNobody())
        {
            // Reaches the parent as the first line, so `start` puts this text in `error`.
            say (report[1], "could not become nobody");
            ::_exit (1);
        }

        ::_exit (body (control[0], report[1]));
    }

    ::close (control[0]);
    ::close (report[1]);
    controlOut = control[1];
    reportIn = report[0];

    if (child < 0)
    {
        error = "no process";
        return false;
    }

    // On a mismatch the child stays recorded, so `stop` or the destructor still reaps it.
    if (const auto first = readLine (30000); first != ready)
    {
        error = "the other account's process said: " + first;
        return false;
    }

    return true;
}

std::string NobodysProcess::stop()
{
    if (child <= 0)
        return {};

    [[maybe_unused]] const auto wrote = ::write (controlOut, "q", 1);
    ::close (controlOut);
    std::string said;

    for (auto line = readLine (30000); line != "end"; line = readLine (30000))
    {
        if (line.empty())
        {
            said += "the other account's process gave no end of its report\n";
            break;
        }

        said += line + "\n";
    }

    ::close (reportIn);
    int status = 0;
    const auto waited = ::waitpid (child, &status, 0) == child;
    // Makes a second `stop`, such as the destructor's, return at once.
    child = -1;

    // The raw wait status is printed: an exit code of 1 shows as 256.
    if (! waited || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        said += "the other account's process ended with status " + std::to_string (status) + "\n";

    return said;
}

void NobodysProcess::say (int report, const std::string& line)
{
    const auto text = line + "\n";
    [[maybe_unused]] const auto wrote = ::write (report, text.data(), text.size());
}

// Reads byte by byte, so nothing after the line end is taken from the next call.
std::string NobodysProcess::readLine (int timeoutMs)
{
    std::string line;

    for (char c = 0;;)
    {
        pollfd ready { reportIn, POLLIN, 0 };

        if (::poll (&ready, 1, timeoutMs) <= 0 || ::read (reportIn, &c, 1) != 1)
            return line;

        if (c == '\n')
            return line;

        line += c;
    }
}
}
