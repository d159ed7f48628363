// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TestBuild/TestPluginBuild.h"

#include "export/TestBuild/BuildProcess.h"

namespace
{
    constexpr int pollMs = 50;
    constexpr int drainMs = 1000;     // output still read after cmake has ended
    constexpr int stopGraceMs = 2000;

    /** The number of leading bytes that end on a whole UTF-8 character. */
    size_t completeCharacterBytes (const juce::uint8* bytes, size_t numBytes)
    {
        if (numBytes == 0)
            return 0;

        auto start = numBytes - 1;

        while (start > 0 && numBytes - start < 4 && (bytes[start] & 0xc0) == 0x80)
            --start;

        const auto lead = bytes[start];
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x06 ? 2 : (lead >> 4) == 0x0e ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
        return numBytes - start < length ? start : numBytes;
    }

    /** Build tools write UTF-8; anything else is shown with its non-ASCII bytes as '?'. */
    juce::String textOf (const juce::uint8* bytes, size_t numBytes)
    {
        const auto* chars = reinterpret_cast<const char*> (bytes);

        if (juce::CharPointer_UTF8::isValidString (chars, (int) numBytes))
            return juce::String::fromUTF8 (chars, (int) numBytes);

        juce::String text;
        text.preallocateBytes (numBytes);

        for (size_t i = 0; i < numBytes; ++i)
            text += bytes[i] < 0x80 ? (juce::juce_wchar) bytes[i] : (juce::juce_wchar) '?';

        return text;
    }
}

juce::StringArray TestPluginBuild::getArguments()
{
    return { "--build", "build", "--config", "Release", "--target", targetName };
}

juce::String TestPluginBuild::getCommandLine()
{
    return "cmake " + getArguments().joinIntoString (" ");
}

juce::File TestPluginBuild::getBuiltBundle (const juce::File& workingFolder)
{
    return workingFolder.getChildFile ("build/VelmoraPlugin/VelmoraPlugin_artefacts/Release/VST3/VelmoraPlugin.vst3");
}

TestPluginBuild::TestPluginBuild (const juce::File& cmakeProgram, const juce::File& folder, juce::RelativeTime limit)
    : juce::Thread ("TestPluginBuild"), cmake (cmakeProgram), workingFolder (folder), timeLimit (limit)
{
}

TestPluginBuild::~TestPluginBuild()
{
    // The thread ends the build itself once asked, within the grace time of the stop.
    stopThread (stopGraceMs + 5000);
}

void TestPluginBuild::start()
{
    if (! isThreadRunning() && ! isFinished())
        startThread();
}

void TestPluginBuild::cancel()
{
    signalThreadShouldExit();
}

juce::String TestPluginBuild::getStartError() const
{
    const juce::ScopedLock guard (outputLock);
    return startError;
}

juce::String TestPluginBuild::getOutput() const
{
    const juce::ScopedLock guard (outputLock);
    return output;
}

void TestPluginBuild::append (const void* data, size_t numBytes)
{
    if (numBytes == 0)
        return;

    {
        const juce::ScopedLock guard (outputLock);
        pendingBytes.append (data, numBytes);

        const auto* bytes = static_cast<const juce::uint8*> (pendingBytes.getData());
        const auto complete = completeCharacterBytes (bytes, pendingBytes.getSize());
        output += textOf (bytes, complete);
        pendingBytes.removeSection (0, complete);

        // Only the end of a long log is kept, from the start of a line.
        if (output.getNumBytesAsUTF8() > (size_t) outputLimitBytes)
        {
            auto kept = output.substring (output.length() - outputLimitBytes / 2);
            output = "[...]\n" + kept.fromFirstOccurrenceOf ("\n", false, false);
        }
    }

    ++outputVersion;
}

void TestPluginBuild::finish (Outcome result)
{
    outcome = result;
}

void TestPluginBuild::run()
{
    const auto header = "> " + getCommandLine() + "\n";
    append (header.toRawUTF8(), header.getNumBytesAsUTF8());

    BuildProcess process;

    if (! process.start (cmake, getArguments(), workingFolder))
    {
        {
            const juce::ScopedLock guard (outputLock);
            startError = process.getStartError();
        }

        const auto line = process.getStartError() + "\n";
        append (line.toRawUTF8(), line.getNumBytesAsUTF8());
        finish (Outcome::couldNotStart);
        return;
    }

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeLimit.inMilliseconds();
    double endedAt = 0.0;

    for (;;)
    {
        juce::MemoryOutputStream chunk;
        const auto outputOpen = process.readOutput (chunk, pollMs);
        append (chunk.getData(), chunk.getDataSize());

        if (threadShouldExit())
        {
            process.stop (stopGraceMs);
            finish (Outcome::cancelled);
            return;
        }

        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (now >= deadline)
        {
            process.stop (stopGraceMs);
            const auto line = "\nStopped: the build ran longer than " + timeLimit.getDescription() + ".\n";
            append (line.toRawUTF8(), line.getNumBytesAsUTF8());
            finish (Outcome::timedOut);
            return;
        }

        if (process.isRunning())
        {
            if (! outputOpen)
                wait (pollMs);   // the output is closed but cmake still runs: nothing to poll on

            continue;
        }

        // cmake has ended. Whatever it started may still hold the output open for a moment;
        // it is read until it ends, but not waited for beyond that moment.
        if (endedAt == 0.0)
            endedAt = now;

        if (! outputOpen || now - endedAt > drainMs)
            break;
    }

    exitCode = process.getExitCode();
    finish (exitCode.load() == 0 ? Outcome::succeeded : Outcome::failed);
}
