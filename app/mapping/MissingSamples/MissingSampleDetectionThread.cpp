// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/MissingSamples/MissingSampleDetectionThread.h"

#include "mapping/MissingSamples/MissingSampleRule.h"

MissingSampleDetectionThread::MissingSampleDetectionThread (juce::StringArray storedPaths)
    : juce::Thread ("MissingSampleDetection"), paths (std::move (storedPaths))
{
}

MissingSampleDetectionThread::~MissingSampleDetectionThread()
{
    // Asks the loop in run to end and waits up to ten seconds, before the members it uses are
    // destroyed.
    stopThread (10000);
}

void MissingSampleDetectionThread::run()
{
    // The exit check precedes each path, so an early stop leaves only the positions reached.
    for (int i = 0; i < paths.size() && ! threadShouldExit(); ++i)
        if (MissingSampleRule::isMissing (paths[i]))
            missing.push_back (i);
}
