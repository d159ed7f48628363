// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The export form's local test build: "cmake --build build --config Release --target
    VelmoraPlugin_VST3" run in a working folder on its own thread ("TestPluginBuild"), which
    stops the build when it is cancelled or runs past its time limit.

    The build's output (standard output and error) is kept for the build window, up to the
    last outputLimitBytes. Create, start, cancel and destroy it on the message thread, which
    reads the outcome and the output while the thread writes them. Destroying a running build
    stops it and waits for the thread.
*/
class TestPluginBuild final : private juce::Thread
{
public:
    enum class Outcome
    {
        running,         ///< not finished yet (also before start())
        couldNotStart,   ///< cmake could not be started
        failed,          ///< the build ended with a non-zero exit code
        succeeded,       ///< exit code 0
        timedOut,        ///< stopped at the time limit
        cancelled        ///< stopped by cancel()
    };

    static constexpr const char* targetName = "VelmoraPlugin_VST3";
    static constexpr int outputLimitBytes = 1 << 20;

    /** How long a build may run by default. */
    static juce::RelativeTime getDefaultTimeLimit() { return juce::RelativeTime::minutes (30); }

    /** The arguments given to cmake. */
    static juce::StringArray getArguments();

    /** The command as a user would type it, for the top of the output. */
    static juce::String getCommandLine();

    /** Where the build leaves the plug-in below the working folder:
        build/VelmoraPlugin/VelmoraPlugin_artefacts/Release/VST3/VelmoraPlugin.vst3. */
    static juce::File getBuiltBundle (const juce::File& workingFolder);

    TestPluginBuild (const juce::File& cmakeProgram, const juce::File& workingFolder, juce::RelativeTime timeLimit);
    ~TestPluginBuild() override;

    /** Starts the build thread once. */
    void start();

    /** Asks the build to stop; the outcome becomes `cancelled` once it has. */
    void cancel();

    Outcome getOutcome() const noexcept { return outcome.load(); }
    bool isFinished() const noexcept { return getOutcome() != Outcome::running; }

    /** cmake's exit code after `failed` or `succeeded`; -1 otherwise. */
    int getExitCode() const noexcept { return exitCode.load(); }

    /** Why cmake could not be started (after `couldNotStart`). */
    juce::String getStartError() const;

    /** The output so far. */
    juce::String getOutput() const;

    /** Grows whenever the output changes, so readers copy it only then. */
    int getOutputVersion() const noexcept { return outputVersion.load(); }

    juce::RelativeTime getTimeLimit() const noexcept { return timeLimit; }

private:
    void run() override;
    void append (const void* data, size_t numBytes);
    void finish (Outcome result);

    const juce::File cmake, workingFolder;
    const juce::RelativeTime timeLimit;

    std::atomic<Outcome> outcome { Outcome::running };
    std::atomic<int> exitCode { -1 };
    std::atomic<int> outputVersion { 0 };

    juce::CriticalSection outputLock;
    juce::MemoryBlock pendingBytes;   ///< the start of a character whose remaining bytes have not come yet
    juce::String output, startError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestPluginBuild)
};
