// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterState.h"

ParameterState::ParameterState (juce::AudioProcessor& owner, const juce::Identifier& stateType,
                                std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters)
    : juce::AudioProcessorValueTreeState (owner, nullptr)
{
    flushTimer().stopTimer();

    for (auto& parameter : parameters)
        createAndAddParameter (std::move (parameter));

    replaceState (juce::ValueTree (stateType));
}

void ParameterState::ownerIsWhole()
{
    flushTimer().startTimerHz (10); // the framework's own first pace
}

juce::Timer& ParameterState::flushTimer() noexcept
{
    // The framework's state keeps its timer as a private base; an explicit conversion to an
    // inaccessible base is the one form the language allows for reaching it.
    return (juce::Timer&) static_cast<juce::AudioProcessorValueTreeState&> (*this);
}
