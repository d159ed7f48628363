// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/JunoChorus.h"

#include <algorithm>
#include <cmath>

//==============================================================================
ChorusBase::ChorusBase (double sr, float phase, float lfoRate, float delayTimeMs)
    : rate (lfoRate),
      sampleRate (static_cast<float> (sr)),
      delayTime (delayTimeMs),
      lfoPhase (phase * 2.0f - 1.0f),
      lfoStepSize (4.0f * lfoRate / static_cast<float> (sr))
{
    // Two samples at least, so the interpolator's two taps always exist.
    delayLineLength = std::max (2, static_cast<int> (std::floor (delayTime * sampleRate * 0.001f)) * 2);
    delayLine.assign (static_cast<size_t> (delayLineLength), 0.0f);
    // The first sample goes into the last cell, after which the position wraps to 0.
    writePosition = delayLineLength - 1;
}

void ChorusBase::setLfoRate (float newRate) noexcept
{
    // The range keeps the triangle within a step of +-1, so the read position stays on the line.
    rate = std::clamp (newRate, 0.0f, 20.0f);
    // One triangle cycle travels 4 units, from -1 up to +1 and back. At 1 Hz and 44100 Hz the step
    // is 4 / 44100, so a cycle takes 44100 samples.
    lfoStepSize = 4.0f * rate / sampleRate;
}

void ChorusBase::setDepth (float newDepth) noexcept
{
    // Depth scales the whole read offset, not only its sweep, so a smaller depth also shortens the
    // average delay.
    depth = std::clamp (newDepth, 0.0f, 1.0f);
}

// Moves the LFO one step, reads the line at the offset it gives, then stores the new sample. The
// line is read before it is written, so the cell at `writePosition` still holds the oldest sample
// during the read.
float ChorusBase::process (float sample) noexcept
{
    // The direction turns only once the phase has reached or passed an end, so it can overshoot by
    // up to one step. Between the ends the sign is kept.
    if (lfoPhase >= 1.0f)
        lfoSign = -1.0f;
    else if (lfoPhase <= -1.0f)
        lfoSign = 1.0f;

    lfoPhase += lfoStepSize * lfoSign;

    // Phase -1 .. +1 maps to 0.1 .. 0.7 of the delay. A 7 ms line at 44100 Hz (308.7 samples) with
    // depth 0.3 is read about 9.3 to 64.8 samples back.
    const auto offset = (lfoPhase * 0.3f + 0.4f) * delayTime * sampleRate * 0.001f * depth;
    const auto whole = static_cast<int> (std::floor (offset));
    const auto fraction = offset - static_cast<float> (whole);

    auto readPosition = writePosition - whole;

    // One added length is enough, as the offset stays below the delay and the line is about twice
    // that long.
    if (readPosition < 0)
        readPosition += delayLineLength;

    auto previousPosition = readPosition - 1;

    if (previousPosition < 0)
        previousPosition += delayLineLength;

    // First-order all-pass interpolation between the two taps.
    auto out = delayLine[(size_t) previousPosition] + delayLine[(size_t) readPosition] * (1.0f - fraction)
             - (1.0f - fraction) * z1;
    // The all-pass feeds back its own output, so it is stored before the low-pass changes `out`.
    z1 = out;

    out = lowPass.tick (out);

    delayLine[(size_t) writePosition] = sample;

    if (++writePosition >= delayLineLength)
        writePosition = 0;

    return out;
}

//==============================================================================
ChorusEngine::ChorusEngine (double sampleRate)
{
    setSampleRate (sampleRate);
}

// The new lines start with the rates given here and the default depth, so earlier `setChorus...`
// calls are lost. `JunoChorus` sends its settings again with every block.
void ChorusEngine::setSampleRate (double sampleRate)
{
    // Left and right start at opposite ends of the triangle, so at equal rates one delay grows
    // while the other shrinks, which spreads the voice across the stereo field.
    chorus1L = std::make_unique<ChorusBase> (sampleRate, 1.0f, 0.5f, 7.0f);
    chorus1R = std::make_unique<ChorusBase> (sampleRate, 0.0f, 0.5f, 12.0f);
    chorus2L = std::make_unique<ChorusBase> (sampleRate, 0.0f, 0.83f, 8.0f);
    chorus2R = std::make_unique<ChorusBase> (sampleRate, 1.0f, 0.83f, 7.0f);

    // The blockers' memory belongs to the old lines' signal.
    dcBlock1L = dcBlock1R = dcBlock2L = dcBlock2R = DCBlock();
}

// A voice that is off is not run at all: its delay lines and LFOs stand still until it is switched
// on again.
void ChorusEngine::setEnablesChorus (bool chorus1, bool chorus2) noexcept
{
    isChorus1Enabled = chorus1;
    isChorus2Enabled = chorus2;
}

void ChorusEngine::setChorus1LfoRate (float rate) noexcept
{
    chorus1L->setLfoRate (rate);
    chorus1R->setLfoRate (rate);
}

void ChorusEngine::setChorus2LfoRate (float rate) noexcept
{
    chorus2L->setLfoRate (rate);
    chorus2R->setLfoRate (rate);
}

void ChorusEngine::setChorus1Depth (float depth) noexcept
{
    chorus1L->setDepth (depth);
    chorus1R->setDepth (depth);
}

void ChorusEngine::setChorus2Depth (float depth) noexcept
{
    chorus2L->setDepth (depth);
    chorus2R->setDepth (depth);
}

const ChorusBase& ChorusEngine::getLine (int index) const noexcept
{
    switch (index)
    {
        case 0:  return *chorus1L;
        case 1:  return *chorus1R;
        case 2:  return *chorus2L;
        // Any other index, negative ones included, gives the right line of the second voice.
        default: return *chorus2R;
    }
}

void ChorusEngine::process (float& left, float& right) noexcept
{
    // With this cutoff the blockers' pole sits at 0.999 - 0.004 = 0.995.
    constexpr float dcCutoff = 0.01f;
    float resultL = 0.0f, resultR = 0.0f;

    if (isChorus1Enabled)
    {
        resultL += chorus1L->process (left);
        resultR += chorus1R->process (right);
        dcBlock1L.tick (resultL, dcCutoff);
        dcBlock1R.tick (resultR, dcCutoff);
    }

    if (isChorus2Enabled)
    {
        // Both voices read the untouched input, since `left` and `right` change only at the end.
        // The results add up, so with both voices on these second blockers filter the sum.
        resultL += chorus2L->process (left);
        resultR += chorus2R->process (right);
        dcBlock2L.tick (resultL, dcCutoff);
        dcBlock2R.tick (resultR, dcCutoff);
    }

    left += resultL * 1.4f;
    right += resultR * 1.4f;
}

//==============================================================================
JunoChorus::JunoChorus()
    : cengine (std::make_unique<ChorusEngine> (44100.0))
{
    dryWet.setMixingRule (juce::dsp::DryWetMixingRule::linear);
}

void JunoChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    preparedChannels = std::max<size_t> (1, spec.numChannels);
    // At least 1, because `processBlock` advances by this size and a step of 0 would never end its
    // loop.
    maximumBlockSize = std::max<size_t> (1, spec.maximumBlockSize);

    cengine->setSampleRate (sampleRate);
    // Only the first voice sounds in this stage; the second still receives its settings with each
    // block.
    cengine->setEnablesChorus (true, false);
    dryWet.prepare ({ spec.sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) preparedChannels });
}

void JunoChorus::reset() noexcept
{
    dryWet.reset();
}

void JunoChorus::processBlock (juce::dsp::AudioBlock<float> block) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    // One rate drives both voices and replaces the rates their lines were built with.
    cengine->setChorus1LfoRate (parameters.rate);
    cengine->setChorus2LfoRate (parameters.rate);
    cengine->setChorus1Depth (parameters.depth);
    cengine->setChorus2Depth (parameters.depth);
    dryWet.setWetMixProportion (std::clamp (parameters.mix, 0.0f, 1.0f));

    const auto channels = block.getNumChannels();
    auto mixed = block.getSubsetChannelBlock (0, std::min (channels, preparedChannels));

    // The mixer holds at most one prepared block of dry signal.
    for (size_t start = 0; start < block.getNumSamples(); start += maximumBlockSize)
    {
        // A block of 1200 samples with a prepared size of 512 is handled as 512, 512 and 176.
        const auto length = std::min (maximumBlockSize, block.getNumSamples() - start);
        auto part = mixed.getSubBlock (start, length);
        // The dry signal has to be saved first, as the engine overwrites `part` in place.
        dryWet.pushDrySamples (part);

        if (channels == 1)
        {
            auto* samples = part.getChannelPointer (0);

            for (size_t i = 0; i < length; ++i)
            {
                // Mono feeds both lines the same sample and keeps only the left result.
                auto left = samples[i], right = samples[i];
                cengine->process (left, right);
                samples[i] = left;
            }
        }
        else if (channels == 2 && part.getNumChannels() == 2)
        {
            auto* left = part.getChannelPointer (0);
            auto* right = part.getChannelPointer (1);

            for (size_t i = 0; i < length; ++i)
                cengine->process (left[i], right[i]);
        }

        // When neither branch ran, wet equals dry and the linear mix gives the input back.
        dryWet.mixWetSamples (part);
    }
}
