// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/CircularBuffer.h"
#include "DSP/EffectUnitContext.h"

/** The stereo delay stage: two feedback lines, the right one 3 % longer for width,
    mixed with the dry signal by the linear rule: dry x (1 - wet) + wet x delayed.

    Delay time and feedback ramp linearly over 0.1 s. A delay of d samples reads the sample
    written d writes before the last, so the first echo arrives d + 1 samples after its input;
    the lines hold the chain's longest time (10 s, 3 % more on the right) at any rate, so a
    slow synced delay plays as long as it says instead of wrapping round a shorter line.

    Threads: `prepare` while no block runs (it allocates the lines); the setters and `process`
    on the audio thread.
*/
class AudioDelay
{
public:
    AudioDelay();

    /** Recreates both lines empty for the rate; the current delay time is kept in ms. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Resets the dry/wet mixer only. */
    void reset() noexcept;

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        if (Velmora::DSP::routeInputToOutput (context))
            processBlock (context.getOutputBlock());
    }

    /** Wet proportion, clamped to 0 .. 1. */
    void setWetAmount (float wet) noexcept;

    /** Feedback in percent, as given within -99 .. 99 (a repeat louder than the one before
        would run away). */
    void setFeedback (float percent) noexcept;

    /** Delay in ms (negative counts as 0). */
    void setDelayTime (float ms) noexcept;

    float getDelayTime() const noexcept { return static_cast<float> (delay_mSec); }
    unsigned int getBufferLength() const noexcept { return delayBuffer_L.getBufferLength(); }

private:
    void processBlock (juce::dsp::AudioBlock<float> block) noexcept;

    static constexpr double rampSeconds = 0.1;
    static constexpr double bufferLength_mSec = 10500.0;
    static constexpr double widthFactor = 1.03;

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> feedback_Pct;
    double delay_mSec = 0.0;
    double samplesPerMSec = 0.0;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> delayInSamples_L, delayInSamples_R;
    unsigned int bufferLength = 0;
    CircularBuffer<float> delayBuffer_L, delayBuffer_R;
    juce::dsp::DryWetMixer<float> dryWet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDelay)
};
