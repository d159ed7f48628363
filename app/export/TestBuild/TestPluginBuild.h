// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/TestBuild/TestBuildTree.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** The export form's local test build: "cmake --build build --config Release --target
    VelmoraPlugin_VST3" run in the working folder of a test build tree on its own thread
    ("TestPluginBuild"), which stops the build when it is cancelled or runs past its time limit.
    A tree that is not configured yet (the first use) is configured first, from the template
    project, in the same run: its output is shown, and Cancel and the time limit cover it too.

    The output (standard output and error of both steps) is kept for the build window, up to
    the last outputLimitBytes. Create, start, cancel and destroy it on the message thread, which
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
        configureFailed, ///< the first use's configuration ended with a non-zero exit code
        failed,          ///< the build ended with a non-zero exit code
        succeeded,       ///< exit code 0
        timedOut,        ///< stopped at the time limit
        cancelled        ///< stopped by cancel()
    };

    static constexpr const char* targetName = "VelmoraPlugin_VST3";
    static constexpr int outputLimitBytes = 1 << 20;

    /** How long a build may run by default. */
    static juce::RelativeTime getDefaultTimeLimit() { return juce::RelativeTime::minutes (30); }

    /** The arguments given to cmake for the build. */
    static juce::StringArray getArguments();

    /** The build command as a user would type it, shown in the output before it runs. */
    static juce::String getCommandLine();

    /** Where the build leaves the plug-in below the working folder:
        build/VelmoraPlugin/VelmoraPlugin_artefacts/Release/VST3/VelmoraPlugin.vst3. */
    static juce::File getBuiltBundle (const juce::File& workingFolder);

    TestPluginBuild (const juce::File& cmakeProgram, TestBuildTree tree, juce::RelativeTime timeLimit);
    ~TestPluginBuild() override;

    /** Starts the build thread once. */
    void start();

    /** Asks the build to stop; the outcome becomes `cancelled` once it has. */
    void cancel();

    Outcome getOutcome() const noexcept { return outcome.load(); }
    bool isFinished() const noexcept { return getOutcome() != Outcome::running; }

    /** cmake's exit code after `configureFailed`, `failed` or `succeeded`; -1 otherwise. */
    int getExitCode() const noexcept { return exitCode.load(); }

    /** True while the first use's configuration runs. */
    bool isConfiguring() const noexcept { return configuring.load(); }

    /** Whether this run configured the tree (it was not configured before). */
    bool didConfigure() const noexcept { return configured.load(); }

    const TestBuildTree& getTree() const noexcept { return tree; }

    /** Why cmake could not be started (after `couldNotStart`). */
    juce::String getStartError() const;

    /** The output so far. */
    juce::String getOutput() const;

    /** Grows whenever the output changes, so readers copy it only then. */
    int getOutputVersion() const noexcept { return outputVersion.load(); }

    juce::RelativeTime getTimeLimit() const noexcept { return timeLimit; }

private:
    /** How one cmake run ended. */
    enum class Step { succeeded, failed, couldNotStart, timedOut, cancelled };

    void run() override;
    bool configureTree (double deadline);
    Step runCmake (const juce::StringArray& arguments, double deadline);
    void append (const void* data, size_t numBytes);
    void appendLine (const juce::String& line);
    void finish (Outcome result);

    const juce::File cmake;
    const TestBuildTree tree;
    const juce::File workingFolder;
    const juce::RelativeTime timeLimit;

    std::atomic<Outcome> outcome { Outcome::running };
    std::atomic<int> exitCode { -1 };
    std::atomic<int> outputVersion { 0 };
    std::atomic<bool> configuring { false }, configured { false };

    juce::CriticalSection outputLock;
    juce::MemoryBlock pendingBytes;   ///< the start of a character whose remaining bytes have not come yet
    juce::String output, startError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestPluginBuild)
};
