// SPDX-License-Identifier: GPL-3.0-or-later
// A second account, "nobody", at work in a process of its own while a test goes on.
#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

namespace Velmora::Testing
{
    /** A process of nobody's that runs beside the test (where runAsNobody runs a piece of the
        test and waits for it): forked, it becomes nobody and runs its body, which reports a
        line at a time (`say`) and goes on until the test asks it to stop (its control
        descriptor becomes readable), then ends its report with the line "end". The test starts
        it, waiting for the body's first line, does its part meanwhile, and stops it, taking the
        report. Stopped when it goes. Root only. */
    class NobodysProcess
    {
    public:
        /** What the process does as nobody: `control` becomes readable once the test asks it
            to stop; `report` takes its lines. Its exit status: 0 when it did its part. */
        using Body = std::function<int (int control, int report)>;

        NobodysProcess() = default;
        ~NobodysProcess() { stop(); }

        /** Starts `body` as nobody and waits, half a minute at most, for the first line of its
            report: true when that is `ready`; false otherwise, with the reason in `error`. */
        bool start (const Body& body, const std::string& ready, std::string& error);

        /** Asks the process to stop and waits for its end: the lines of its report up to its
            "end" (each with its line end), and how the process ended where it did not end
            well; empty when it never started. */
        std::string stop();

        /** Writes `line` to the report. */
        static void say (int report, const std::string& line);

    private:
        /** One line of the report, without its line end; empty when none came in time. */
        std::string readLine (int timeoutMs);

        pid_t child = -1;
        int controlOut = -1, reportIn = -1;

        NobodysProcess (const NobodysProcess&) = delete;
        NobodysProcess& operator= (const NobodysProcess&) = delete;
    };
}
