// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PluginTraceLogger.h"
#include "Shared/PluginProcessor.h"

// Registers itself as the framework's logger while it lives and forwards each line to the
// processor's step log; destruction leaves a newer logger in place.
PluginTraceLogger::PluginTraceLogger()
{
    juce::Logger::setCurrentLogger (this);
}

PluginTraceLogger::~PluginTraceLogger()
{
    if (juce::Logger::getCurrentLogger() == this)
        juce::Logger::setCurrentLogger (nullptr);
}

void PluginTraceLogger::logMessage (const juce::String& message)
{
    VelmorAudioProcessor::writeStepLog (message);
}
