// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/VMemoryLog.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <regex>
#include <thread>

namespace VMemoryLogTests
{
namespace
{
    // The framework writes the hour of a 24-hour time without a leading zero ("0:03:29").
    const std::string timePattern = "[0-9]{1,2} [A-Za-z]{3} [0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}";
}

TEST (VMemoryLog, LinesCarryTimeUnitAndText)
{
    VMemoryLog report;
    report.message ("Export", "Writing container");
    report.message ("plain line");

    // A closing newline would make fromLines return an empty third string, so it is trimmed before
    // the count.
    const auto lines = juce::StringArray::fromLines (report.getBuffer().trimEnd());
    ASSERT_EQ (lines.size(), 2);
    // regex_match has to match the whole line, so stray text before the time or after the message
    // fails too.
    EXPECT_TRUE (std::regex_match (lines[0].toStdString(), std::regex (timePattern + " <Export> Writing container"))) << lines[0];
    EXPECT_TRUE (std::regex_match (lines[1].toStdString(), std::regex (timePattern + " plain line"))) << lines[1];
    // The trimming above hides the final newline, so it is checked on the untrimmed buffer.
    EXPECT_TRUE (report.getBuffer().endsWith ("plain line\n"));

    report.clear();
    EXPECT_EQ (report.getBuffer(), "");
}

TEST (VMemoryLog, OnlyWarningsAndErrorsFromTheEngineAreKept)
{
    struct Case { VLog::Level level; bool kept; };
    for (const auto& c : { Case { VLog::Level::Debug, false }, Case { VLog::Level::Status, false },
                           Case { VLog::Level::Warning, true }, Case { VLog::Level::Error, true } })
    {
        SCOPED_TRACE ((int) c.level);
        VMemoryLog report;
        report.logMessage ("voice stolen", c.level);
        // The test passes no unit, so the one in the line comes from logMessage itself.
        EXPECT_EQ (report.getBuffer().contains ("<VelmoraEngine> voice stolen\n"), c.kept) << report.getBuffer();
    }
}

TEST (VMemoryLog, WorkerThreadsAddLinesWhileTheReportIsRead)
{
    VMemoryLog report;
    constexpr int numThreads = 4, linesEach = 500;
    std::vector<std::thread> workers;

    // t is captured by value because the loop changes it while earlier workers still run.
    for (int t = 0; t < numThreads; ++t)
        workers.emplace_back ([&report, t] { for (int i = 0; i < linesEach; ++i) report.message ("Export", "step " + juce::String (t)); });

    // Lines may arrive between the two getBuffer calls, but nothing clears the report here, so
    // text seen once stays. Each read must end on a complete line.
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE (report.getBuffer().isEmpty() || report.getBuffer().endsWithChar ('\n'));

    // Joining comes before the count, and destroying a thread that is still joinable would end the
    // process.
    for (auto& w : workers)
        w.join();

    // 4 threads of 500 lines give 2000; a lost or torn line changes the count.
    EXPECT_EQ (juce::StringArray::fromLines (report.getBuffer().trimEnd()).size(), numThreads * linesEach);
}

TEST (VMemoryLog, ClearedReportCopiesAnEmptyTextToTheClipboard)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display for the clipboard";

    VMemoryLog report;
    report.message ("Export", "done");
    report.copyToClipboard();
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().endsWith ("<Export> done\n"));

    report.clear();
    // The clipboard still holds the first copy, so skipping the copy of an empty report would
    // leave "done" there.
    report.copyToClipboard();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "");
}
}
