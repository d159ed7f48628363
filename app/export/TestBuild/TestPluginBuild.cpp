// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TestBuild/TestPluginBuild.h"

#include "export/TestBuild/BuildProcess.h"

#include "Utils/Utf8.h"

namespace
{
    // Runs cmake on a worker thread, once for the build and, when the tree is not configured yet,
    // once before that to configure it. run sets one deadline for both steps, and runCmake polls
    // the process, passes its output to append and checks for cancel, deadline and exit in turn.
    // The message thread reads the results meanwhile: the texts are shared under outputLock, the
    // rest through atomics. finish is called last on each path, so whoever sees a final outcome
    // also finds the error, exit code and output that belong to it.
    constexpr int pollMs = 50;
    constexpr int drainMs = 1000;     // output still read after cmake has ended
    constexpr int stopGraceMs = 2000;

    /** The number of leading bytes that end on a whole UTF-8 character. */
    size_t completeCharacterBytes (const juce::uint8* bytes, size_t numBytes)
    {
        if (numBytes == 0)
            return 0;

        // Walks back over at most three continuation bytes to the lead byte of the last character.
        // For 61 e2 80 it stops at e2, which announces three bytes where two are there, so 1 is
        // returned and e2 80 wait for the next chunk.
        auto start = numBytes - 1;

        while (start > 0 && numBytes - start < 4 && (bytes[start] & 0xc0) == 0x80)
            --start;

        const auto lead = bytes[start];
        // A byte that cannot lead a character counts as length 1, so broken input is passed on at
        // once and never held back.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x06 ? 2 : (lead >> 4) == 0x0e ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
        return numBytes - start < length ? start : numBytes;
    }

    /** Build tools write UTF-8; anything else (overlong forms and Latin-1 bytes included) is
        shown with its non-ASCII bytes as '?'. */
    juce::String textOf (const juce::uint8* bytes, size_t numBytes)
    {
        if (auto decoded = Velmora::Utf8::decode (reinterpret_cast<const char*> (bytes), numBytes))
            return *decoded;

        juce::String text;
        text.preallocateBytes (numBytes);

        for (size_t i = 0; i < numBytes; ++i)
            text += bytes[i] < 0x80 ? (juce::juce_wchar) bytes[i] : (juce::juce_wchar) '?';

        return text;
    }
}

juce::StringArray TestPluginBuild::getArguments()
{
    // "build" is relative, so cmake must run in the working folder. The target and "Release" must
    // match the path in getBuiltBundle.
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

// workingFolder is read from the member tree, as the parameter has been moved from by then. This
// relies on tree being declared before workingFolder.
TestPluginBuild::TestPluginBuild (const juce::File& cmakeProgram, TestBuildTree treeToBuild, juce::RelativeTime limit)
    : juce::Thread ("TestPluginBuild"),
      cmake (cmakeProgram),
      tree (std::move (treeToBuild)),
      workingFolder (tree.workingFolder),
      timeLimit (limit)
{
}

TestPluginBuild::~TestPluginBuild()
{
    // The thread ends the build itself once asked, within the grace time of the stop.
    stopThread (stopGraceMs + 5000);
}

void TestPluginBuild::start()
{
    // A finished build is not run again; another run needs a new object.
    if (! isThreadRunning() && ! isFinished())
        startThread();
}

void TestPluginBuild::cancel()
{
    // Sets a flag and returns at once. runCmake sees it after its current read and stops the
    // process itself.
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
        // The bytes join what the last chunk left unfinished, so a character split between two
        // reads is decoded whole.
        pendingBytes.append (data, numBytes);

        const auto* bytes = static_cast<const juce::uint8*> (pendingBytes.getData());
        const auto complete = completeCharacterBytes (bytes, pendingBytes.getSize());
        output += textOf (bytes, complete);
        pendingBytes.removeSection (0, complete);

        // Only the end of a long log is kept, from the start of a line.
        if (output.getNumBytesAsUTF8() > (size_t) outputLimitBytes)
        {
            // Cutting to half the limit, 524288 characters, leaves room for much more output
            // before the next cut; cutting to the limit itself would repeat the work on nearly
            // every append.
            auto kept = output.substring (output.length() - outputLimitBytes / 2);
            output = "[...]\n" + kept.fromFirstOccurrenceOf ("\n", false, false);
        }
    }

    // Raised after the text has changed, so a reader who sees the new number also gets the new
    // text.
    ++outputVersion;
}

void TestPluginBuild::finish (Outcome result)
{
    outcome = result;
}

void TestPluginBuild::appendLine (const juce::String& line)
{
    const auto text = line + "\n";
    append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void TestPluginBuild::run()
{
    // Time spent on configuring is taken from the time left for the build.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeLimit.inMilliseconds();

    if (! tree.isConfigured())
    {
        configuring = true;
        const auto ready = configureTree (deadline);
        configuring = false;

        // configureTree has already set the outcome.
        if (! ready)
            return;
    }

    appendLine ("> " + getCommandLine());

    switch (runCmake (getArguments(), deadline))
    {
        case Step::succeeded:     finish (Outcome::succeeded); break;
        case Step::failed:        finish (Outcome::failed); break;
        case Step::couldNotStart: finish (Outcome::couldNotStart); break;
        case Step::timedOut:      finish (Outcome::timedOut); break;
        case Step::cancelled:     finish (Outcome::cancelled); break;
    }
}

bool TestPluginBuild::configureTree (double deadline)
{
    // Returns false so that a failing step can end configureTree with "return refuse (...)". The
    // reason is stored before the outcome is set.
    const auto refuse = [this] (const juce::String& reason)
    {
        {
            const juce::ScopedLock guard (outputLock);
            startError = reason;
        }

        appendLine (reason);
        finish (Outcome::couldNotStart);
        return false;
    };

    appendLine ("The test build's own tree is set up first (once): " + tree.getBuildFolder().getFullPathName());

    if (! workingFolder.isDirectory())
        if (const auto created = workingFolder.createDirectory(); created.failed())
            return refuse ("The folder " + workingFolder.getFullPathName() + " could not be created: " + created.getErrorMessage());

    // The old record goes before cmake runs, so a configuration that fails or is stopped leaves
    // none and the next build configures again.
    if (const auto cleared = tree.clearStaleTree(); cleared.failed())
        return refuse (cleared.getErrorMessage());

    const auto arguments = tree.getConfigureArguments (BuildProcess::findProgram ("ninja"));
    juce::StringArray shown;

    // The quotes are for the shown line alone; cmake gets the arguments as separate strings.
    for (const auto& argument : arguments)
        shown.add (argument.containsChar (' ') ? argument.quoted() : argument);

    appendLine ("> cmake " + shown.joinIntoString (" "));

    switch (runCmake (arguments, deadline))
    {
        case Step::succeeded:
            // A missing record costs a new configuration next time, but this tree is usable, so
            // the build goes on.
            if (! tree.markConfigured())
                appendLine ("(The tree could not be recorded as set up; the next test build sets it up again.)");

            configured = true;
            return true;

        case Step::failed:        finish (Outcome::configureFailed); return false;
        case Step::couldNotStart: finish (Outcome::couldNotStart); return false;
        case Step::timedOut:      finish (Outcome::timedOut); return false;
        case Step::cancelled:     finish (Outcome::cancelled); return false;
    }

    return false;
}

TestPluginBuild::Step TestPluginBuild::runCmake (const juce::StringArray& arguments, double deadline)
{
    BuildProcess process;

    if (! process.start (cmake, arguments, workingFolder))
    {
        {
            const juce::ScopedLock guard (outputLock);
            startError = process.getStartError();
        }

        appendLine (process.getStartError());
        return Step::couldNotStart;
    }

    double endedAt = 0.0;

    for (;;)
    {
        juce::MemoryOutputStream chunk;
        const auto outputOpen = process.readOutput (chunk, pollMs);
        // Appended before the checks below, so the last lines of a cancelled or timed-out run are
        // kept too.
        append (chunk.getData(), chunk.getDataSize());

        if (threadShouldExit())
        {
            process.stop (stopGraceMs);
            return Step::cancelled;
        }

        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (now >= deadline)
        {
            process.stop (stopGraceMs);
            appendLine ("\nStopped: the build ran longer than " + timeLimit.getDescription() + ".");
            return Step::timedOut;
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

        // If cmake was seen to end at 10000 ms and a child process keeps the output open, reading
        // goes on until just after 11000 ms.
        if (! outputOpen || now - endedAt > drainMs)
            break;
    }

    exitCode = process.getExitCode();
    return exitCode.load() == 0 ? Step::succeeded : Step::failed;
}
