// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AudioDelay.h"

#include <algorithm>
#include <cmath>

// Delays one or two channels through a pair of feedback lines and blends the result with the dry
// signal. Preparation sizes the lines and restates the delay time in samples for the rate; the
// setters then only move ramp targets, which the audio loop follows sample by sample. For each
// sample the loop reads the line first, then writes the input plus the scaled echo, and leaves the
// echo in the block as the wet signal for the mixer.
AudioDelay::AudioDelay()
{
    dryWet.setMixingRule (juce::dsp::DryWetMixingRule::linear);
}

void AudioDelay::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    spec.numChannels = std::max<juce::uint32> (1, spec.numChannels);
    // A block size of 0 would leave the loop in `processBlock` stepping by 0 without end.
    spec.maximumBlockSize = std::max<juce::uint32> (1, spec.maximumBlockSize);

    feedback_Pct.reset (spec.sampleRate, rampSeconds);
    delayInSamples_L.reset (spec.sampleRate, rampSeconds);
    delayInSamples_R.reset (spec.sampleRate, rampSeconds);

    // This has to precede the two delay values below, which are converted with it.
    samplesPerMSec = spec.sampleRate / 1000.0;

    // A time set before (or kept across) preparation is in ms: restate it for this rate, or
    // the first blocks would play the old rate's sample count.
    delayInSamples_L.setCurrentAndTargetValue (delay_mSec * samplesPerMSec);
    delayInSamples_R.setCurrentAndTargetValue (delay_mSec * samplesPerMSec * widthFactor);

    // At 48 kHz this asks for 504001 samples. The right line's longest time, 10 s x 1.03, needs
    // 494400 of them.
    bufferLength = static_cast<unsigned int> (std::floor (bufferLength_mSec * samplesPerMSec)) + 1;
    delayBuffer_L.createCircularBuffer (bufferLength);
    delayBuffer_R.createCircularBuffer (bufferLength);

    dryWet.prepare (spec);
}

void AudioDelay::reset() noexcept
{
    dryWet.reset();
}

void AudioDelay::setWetAmount (float wet) noexcept
{
    dryWet.setWetMixProportion (std::clamp (wet, 0.0f, 1.0f));
}

void AudioDelay::setFeedback (float percent) noexcept
{
    // As given, but a feedback of 100 % or more either way would grow without bound.
    feedback_Pct.setTargetValue (std::clamp (percent, -99.0f, 99.0f));
}

void AudioDelay::setDelayTime (float ms) noexcept
{
    // The time is kept in ms because `samplesPerMSec` is 0 until `prepare` has run. At 48 kHz, 500
    // ms becomes 24000 samples on the left and 24720 on the right. No upper limit is applied, so
    // the time has to fit the lines.
    delay_mSec = std::max (0.0f, ms);
    delayInSamples_L.setTargetValue (delay_mSec * samplesPerMSec);
    delayInSamples_R.setTargetValue (delay_mSec * samplesPerMSec * widthFactor);
}

void AudioDelay::processBlock (juce::dsp::AudioBlock<float> block) noexcept
{
    // A fading feedback tail sinks into denormal numbers, which are slow to compute with on many
    // processors.
    juce::ScopedNoDenormals noDenormals;

    const auto channels = block.getNumChannels();
    auto mixed = block.getSubsetChannelBlock (0, std::min<size_t> (channels, spec.numChannels));

    // The mixer holds at most one prepared block of dry signal.
    for (size_t start = 0; start < block.getNumSamples(); start += spec.maximumBlockSize)
    {
        // With 512 samples prepared, a block of 1200 runs as 512, 512 and 176.
        const auto length = std::min<size_t> (spec.maximumBlockSize, block.getNumSamples() - start);
        auto part = mixed.getSubBlock (start, length);
        dryWet.pushDrySamples (part);

        if (part.getNumChannels() == 1)
        {
            auto* samples = part.getChannelPointer (0);

            for (size_t i = 0; i < length; ++i)
            {
                const auto y = delayBuffer_L.readBuffer (delayInSamples_L.getNextValue());
                // Writing the echo back makes the repeats shrink by the feedback: at 50 % a single
                // input of 1 returns as 1, 0.5, 0.25 and so on.
                delayBuffer_L.writeBuffer (samples[i] + (feedback_Pct.getNextValue() / 100.0f) * y);
                samples[i] = y;
            }
        }
        else
        {
            auto* left = part.getChannelPointer (0);
            auto* right = part.getChannelPointer (1);

            for (size_t i = 0; i < length; ++i)
            {
                const auto yL = delayBuffer_L.readBuffer (delayInSamples_L.getNextValue());
                const auto yR = delayBuffer_R.readBuffer (delayInSamples_R.getNextValue());
                // Taken once per sample pair: a call for each channel would run the ramp at double
                // speed and give the two sides different gains.
                const auto feedback = feedback_Pct.getNextValue() / 100.0f;

                delayBuffer_L.writeBuffer (left[i] + feedback * yL);
                delayBuffer_R.writeBuffer (right[i] + feedback * yR);
                left[i] = yL;
                right[i] = yR;
            }
        }

        dryWet.mixWetSamples (part);
    }
}
