// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/MissingSamples/FolderScanThread.h"

FolderScanThread::FolderScanThread (juce::StringArray storedPaths, juce::File folderToScan,
                                    std::function<void (const FolderScan::Result&)> onFinished)
    : juce::ThreadWithProgressWindow ("Scanning for samples...", true, true, 10000),
      paths (std::move (storedPaths)), folder (std::move (folderToScan)), finished (std::move (onFinished))
{
}

void FolderScanThread::run()
{
    ScanControl control;
    control.shouldStop = [this] { return threadShouldExit(); };
    control.report = [this] (double progress, const juce::String& status)
    {
        setProgress (progress);
        setStatusMessage (status);
    };

    // Written on this thread and read in threadComplete, which the framework calls on the message
    // thread after run has ended, so no lock is needed.
    result = FolderScan::run (paths, folder, control);
}

void FolderScanThread::threadComplete (bool userPressedCancel)
{
    // Either sign of a cancel clears the result. The callback still runs, with an empty match
    // list.
    if (userPressedCancel || result.cancelled)
        result = {};

    if (finished)
        finished (result);
}
