// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** The processor's parameter state: the framework's, with its timer held until the processor is
    whole.

    The framework's state starts the timer that flushes parameter values into its tree in its
    constructor, before it adds a single parameter, and the timer runs on the message thread. A
    host that builds the processor on a thread of its own would go on adding parameters (and the
    processor go on building its tree) while the timer reads them. This state stops the timer
    the moment the framework's part of it exists, with nothing added yet, adds the parameters
    and starts the timer again only when the processor says it is whole. */
class ParameterState final : public juce::AudioProcessorValueTreeState
{
public:
    ParameterState (juce::AudioProcessor& owner, const juce::Identifier& stateType,
                    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters);

    /** Starts flushing parameter values into the tree as the framework does; call once, at
        the end of the owner's construction, on the constructing thread. */
    void ownerIsWhole();

private:
    juce::Timer& flushTimer() noexcept;
};
