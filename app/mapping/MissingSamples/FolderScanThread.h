// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/MissingSamples/FolderScan.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Runs a FolderScan behind the progress window "Scanning for samples...", which can be
    cancelled; a cancelled scan reports nothing. `onFinished` is called on the message thread
    with the matches of a scan that ran to its end. */
class FolderScanThread : public juce::ThreadWithProgressWindow
{
public:
    FolderScanThread (juce::StringArray storedPaths, juce::File folder,
                      std::function<void (const FolderScan::Result&)> onFinished);

    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    const juce::StringArray paths;
    const juce::File folder;
    std::function<void (const FolderScan::Result&)> finished;
    FolderScan::Result result;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderScanThread)
};
