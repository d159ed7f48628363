// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Resolving/SampleResolveThread.h"

// Runs the resolver on a background thread and hands its result over once that thread has ended.
// run fills `result`, with the window's cancel reaching the scan through ScanControl, and
// threadComplete passes it to the callback.
SampleResolveThread::SampleResolveThread (juce::StringArray storedPaths, juce::File searchRoot,
                                          std::function<void (const SampleResolver::Result&)> onFinished)
    : juce::ThreadWithProgressWindow ("Resolving missing samples...", true, true, 10000),
      paths (std::move (storedPaths)), root (std::move (searchRoot)), finished (std::move (onFinished))
{
}

void SampleResolveThread::run()
{
    ScanControl control;
    control.shouldStop = [this] { return threadShouldExit(); };
    control.report = [this] (double progress, const juce::String& status)
    {
        setProgress (progress);
        setStatusMessage (status);
    };

    result = SampleResolver::run (paths, root, control);
}

void SampleResolveThread::threadComplete (bool userPressedCancel)
{
    // A cancel can come just as the run completes, so a full result is dropped here too.
    if (userPressedCancel || result.cancelled)
    {
        result = {};
        result.cancelled = true;
    }

    if (finished)
        finished (result);
}
