// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Looks at the file system for the samples' stored paths off the message thread
    ("MissingSampleDetection"). It is given copies of the paths, so it never touches a wrapper;
    its result (positions of the missing ones, in order) may be read once it has stopped. */
class MissingSampleDetectionThread : public juce::Thread
{
public:
    explicit MissingSampleDetectionThread (juce::StringArray storedPaths);
    ~MissingSampleDetectionThread() override;

    void run() override;

    /** Valid after the thread has stopped. */
    const std::vector<int>& getMissingPositions() const noexcept { return missing; }

private:
    const juce::StringArray paths;
    std::vector<int> missing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSampleDetectionThread)
};
