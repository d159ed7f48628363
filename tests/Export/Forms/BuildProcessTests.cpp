// SPDX-License-Identifier: GPL-3.0-or-later
// The child process of the test build: found on the search path, started in its working
// folder, read without blocking, and stopped together with what it started.
#include "export/TestBuild/BuildProcess.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace BuildProcessTests
{
using namespace Velmora::Testing;

namespace
{
    juce::File script (const juce::File& file, const juce::String& body, bool executable = true)
    {
        EXPECT_TRUE (file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n"));
        EXPECT_TRUE (file.setExecutePermission (executable));
        return file;
    }

    /** Everything the process writes until its output ends (or ten seconds pass). */
    juce::String readAll (BuildProcess& process, int limitMs = 10000)
    {
        juce::MemoryOutputStream out;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        while (process.readOutput (out, 50) && juce::Time::getMillisecondCounter() < end) {}

        return out.toString();
    }
}

TEST (BuildProcess, ProgramsAreFoundOnlyAsExecutablesInAbsoluteSearchFolders)
{
    TempFolder folder;
    const auto bin = folder / "bin";
    const auto other = folder / "other";
    ASSERT_TRUE (bin.createDirectory().wasOk());
    ASSERT_TRUE (other.createDirectory().wasOk());
    const auto tool = script (bin.getChildFile ("tool"), "exit 0");
    script (other.getChildFile ("plain"), "exit 0", false);
    script (other.getChildFile ("tool"), "exit 0");

    struct Case { const char* label; juce::String name, path; juce::File expected; };
    const Case cases[] = {
        { "first folder that has it", "tool", bin.getFullPathName() + ":" + other.getFullPathName(), tool },
        { "empty and relative entries skipped", "tool", "::bin:relative/" + bin.getFileName() + ":" + bin.getFullPathName(), tool },
        { "not executable", "plain", other.getFullPathName(), {} },
        { "nowhere", "tool", (folder / "none").getFullPathName(), {} },
        { "a path is taken as it is", tool.getFullPathName(), {}, tool },
        { "no name", "", bin.getFullPathName(), {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BuildProcess::findProgram (c.name, c.path), c.expected) << c.label;

    // A folder of the search path whose name is not UTF-8 is left out, and only that one:
    // the folders before and after it are still searched.
    const auto previous = BuildProcess::getSearchPath();
    const juce::ScopeGuard restore { [&] { ::setenv ("PATH", previous.toRawUTF8(), 1); } };
    const auto binPath = bin.getFullPathName().toStdString();

    for (const auto& form : invalidUtf8Forms())
    {
        struct PathCase { const char* label; std::string path; juce::String expected; };
        const PathCase paths[] = {
            { "in the middle", "/usr/bin:/" + form.bytes + ":" + binPath, "/usr/bin:" + bin.getFullPathName() },
            { "first", "/" + form.bytes + "/bin:" + binPath, bin.getFullPathName() },
            { "last, after an empty entry", binPath + "::/opt/" + form.bytes, bin.getFullPathName() + ":" },
            { "the only one", "/" + form.bytes, {} },
        };

        for (const auto& p : paths)
        {
            SCOPED_TRACE (juce::String (form.label) + ", " + p.label);
            ASSERT_EQ (::setenv ("PATH", p.path.c_str(), 1), 0);
            EXPECT_EQ (BuildProcess::getSearchPath(), p.expected);
            EXPECT_EQ (BuildProcess::findProgram ("tool").getFullPathName(),
                       p.expected.contains (bin.getFullPathName()) ? tool.getFullPathName() : juce::String());
        }
    }

    ::unsetenv ("PATH");
    EXPECT_EQ (BuildProcess::getSearchPath(), juce::String());
}

TEST (BuildProcess, RunsInItsWorkingFolderWithBothStreamsAndItsExitCode)
{
    TempFolder folder;
    const auto work = folder / "work dir";
    ASSERT_TRUE (work.createDirectory().wasOk());
    const auto tool = script (folder / "tool", "pwd\necho \"args: $1|$2\"\necho oops >&2\nexit 3");

    BuildProcess process;
    ASSERT_TRUE (process.start (tool, { "one two", "three" }, work)) << process.getStartError();
    const auto output = readAll (process);
    EXPECT_TRUE (process.waitForExit (5000));
    EXPECT_EQ (process.getExitCode(), 3);
    EXPECT_EQ (output, work.getFullPathName() + "\nargs: one two|three\noops\n");
}

TEST (BuildProcess, ProgramsThatCannotStartAreReportedAtOnce)
{
    TempFolder folder;
    const auto notExecutable = script (folder / "plain", "exit 0", false);

    struct Case { const char* label; juce::File program, folder; };
    const Case cases[] = {
        { "not executable", notExecutable, folder.getFile() },
        { "no such program", folder / "missing", folder.getFile() },
        { "no such working folder", script (folder / "ok", "exit 0"), folder / "missing" },
    };

    for (const auto& c : cases)
    {
        BuildProcess process;
        EXPECT_FALSE (process.start (c.program, {}, c.folder)) << c.label;
        EXPECT_TRUE (process.getStartError().isNotEmpty()) << c.label;
        EXPECT_FALSE (process.isRunning()) << c.label;
    }
}

TEST (BuildProcess, StopEndsTheProgramAndEverythingItStarted)
{
    TempFolder folder;
    const auto marker = folder / "helper-still-ran";
    // The helper outlives the program's own wait, as a compiler started by a build tool would.
    // Its half minute is far longer than the test takes to stop it on any machine.
    const int helperSeconds = 30;
    const auto tool = script (folder / "tool", "(sleep " + juce::String (helperSeconds) + " && touch '" + marker.getFullPathName()
                                                   + "') &\necho started\nsleep 60");

    BuildProcess process;
    ASSERT_TRUE (process.start (tool, {}, folder.getFile()));

    juce::MemoryOutputStream out;
    const auto startLimit = juce::Time::getMillisecondCounter() + 20000;

    while (! out.toString().contains ("started") && juce::Time::getMillisecondCounter() < startLimit)
        process.readOutput (out, 50);

    ASSERT_TRUE (out.toString().contains ("started"));
    ASSERT_TRUE (process.isRunning());

    // Well short of the time the program or its helper would take to end by themselves.
    const auto stopped = juce::Time::getMillisecondCounter();
    process.stop (500);
    EXPECT_LT (juce::Time::getMillisecondCounter() - stopped, (juce::uint32) helperSeconds * 1000 / 3);
    EXPECT_FALSE (process.isRunning());
    EXPECT_GE (process.getExitCode(), 128) << "ended by a signal";

    // The output ends once the helper has gone too: it held the pipe until it was ended.
    const auto endLimit = juce::Time::getMillisecondCounter() + (juce::uint32) helperSeconds * 2000;

    while (process.readOutput (out, 50) && juce::Time::getMillisecondCounter() < endLimit) {}

    EXPECT_FALSE (process.readOutput (out, 0));
    EXPECT_FALSE (marker.exists()) << "the helper was ended with the program";
}
}
