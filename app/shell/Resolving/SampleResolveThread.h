// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Resolving/SampleResolver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Runs the SampleResolver behind the progress window "Resolving missing samples...", which
    can be cancelled; a cancelled run reports an empty result. `onFinished` is called on the
    message thread. */
class SampleResolveThread : public juce::ThreadWithProgressWindow
{
public:
    SampleResolveThread (juce::StringArray storedPaths, juce::File searchRoot,
                         std::function<void (const SampleResolver::Result&)> onFinished);

    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    const juce::StringArray paths;
    const juce::File root;
    std::function<void (const SampleResolver::Result&)> finished;
    SampleResolver::Result result;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleResolveThread)
};
