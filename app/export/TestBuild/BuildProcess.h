// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** One run of a command-line build tool: started in a working folder, its standard output and
    standard error read through one pipe without blocking, and stopped together with every
    process it started (compilers, the build system).

    The framework's child process cannot do the last three: it runs in the caller's folder,
    its reads block until a whole buffer has arrived, and killing it leaves the tool's own
    children running with the pipe open (so the output never ends).

    Use one object from one thread at a time. Destroying a running process stops it.
*/
class BuildProcess
{
public:
    BuildProcess() = default;
    /** Stops a process that is still running. */
    ~BuildProcess();

    /** The executable `name` resolves to through the folders of `searchPath` (the PATH form,
        folders separated by ':'), or an invalid File. A name with a separator is taken as a
        path. By default the process's own PATH is searched. */
    static juce::File findProgram (const juce::String& name, const juce::String& searchPath = getSearchPath());

    /** The process's PATH, without the folders whose names are not UTF-8. */
    static juce::String getSearchPath();

    /** Starts `executable` with `arguments` in `workingFolder`. False when it could not be
        started (no such program, not executable, no such folder), with the reason in
        getStartError(). */
    bool start (const juce::File& executable, const juce::StringArray& arguments, const juce::File& workingFolder);

    juce::String getStartError() const { return startError; }

    /** Appends the output that arrives within `waitMs` to `destination`. False once the output
        has ended (every process holding the pipe has closed it) and nothing more came. */
    bool readOutput (juce::MemoryOutputStream& destination, int waitMs);

    /** True until the started program has ended (its own helpers may still be running). */
    bool isRunning();

    /** The program's exit code once it has ended: its status when it exited, 128 + the signal
        when a signal ended it; -1 while it runs or when it never started. */
    int getExitCode() const noexcept { return exitCode; }

    /** Waits up to `timeoutMs` for the program to end; true when it has. */
    bool waitForExit (int timeoutMs);

    /** Stops the program and everything it started: a polite request, then, after
        `graceMs`, a forced end. Returns once the program has ended. */
    void stop (int graceMs = 2000);

private:
    void closePipe();

    int pid = -1;            ///< the program, until it has been waited for
    int processGroup = -1;   ///< the program's group, until stop() has ended it
    int outputFd = -1;
    int exitCode = -1;
    juce::String startError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuildProcess)
};
