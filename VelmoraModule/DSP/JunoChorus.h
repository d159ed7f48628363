// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/EffectUnitContext.h"

#include <memory>
#include <vector>

/** Settings of the chorus stage. */
struct JunoChorusParameters
{
    float mix = 0.0f;    ///< 0 .. 1
    float rate = 0.6f;   ///< Hz
    float depth = 0.3f;  ///< 0 .. 1
};

/** A first-order DC blocker. */
class DCBlock
{
public:
    /** Replaces `sample` by its DC-blocked value; the pole sits at 0.999 - 0.4 cutoff. */
    void tick (float& sample, float cutoff) noexcept
    {
        const auto out = sample - previousInput + (0.999f - cutoff * 0.4f) * previousOutput;
        previousInput = sample;
        previousOutput = out;
        sample = out;
    }

private:
    float previousInput = 0.0f, previousOutput = 0.0f;
};

/** The fixed one-pole low-pass that darkens each chorus line, pole (0.95 x 0.98)^4. */
class OnePoleLP
{
public:
    float tick (float in) noexcept
    {
        state = in * 0.24872541f + state * 0.7512746f;
        return state;
    }

private:
    float state = 0.0f;
};

/** One modulated delay line: a triangle LFO sweeps an all-pass interpolated read position.
    Built (and its line allocated) while preparing; `process` never allocates. */
class ChorusBase
{
public:
    /** `phase` 0 starts the LFO at -1, 1 at +1; `delayTime` in ms sets the line length
        (2 x the delay in samples). */
    ChorusBase (double sampleRate, float phase, float rate, float delayTime);

    /** Clamped to 0 .. 20 Hz. */
    void setLfoRate (float rate) noexcept;

    /** Clamped to 0 .. 1. */
    void setDepth (float depth) noexcept;

    float process (float sample) noexcept;

    int getDelayLineLength() const noexcept { return delayLineLength; }

private:
    float rate, sampleRate, delayTime;
    float depth = 0.3f;
    float lfoPhase, lfoStepSize, lfoSign = 1.0f;
    std::vector<float> delayLine;
    int delayLineLength = 0;
    int writePosition = 0;
    float z1 = 0.0f;
    OnePoleLP lowPass;
};

/** Two chorus voices, each a left and a right line with DC blockers; the wet signal is added to
    the input scaled by 1.4. Audio thread only, except the constructor and `setSampleRate`. */
class ChorusEngine
{
public:
    explicit ChorusEngine (double sampleRate);

    /** Rebuilds the four lines for the rate and clears the DC blockers (allocates; call while
        preparing). */
    void setSampleRate (double sampleRate);

    void setEnablesChorus (bool chorus1, bool chorus2) noexcept;
    void setChorus1LfoRate (float rate) noexcept;
    void setChorus2LfoRate (float rate) noexcept;
    void setChorus1Depth (float depth) noexcept;
    void setChorus2Depth (float depth) noexcept;

    /** Processes one stereo sample in place. */
    void process (float& left, float& right) noexcept;

    const ChorusBase& getLine (int index) const noexcept;

private:
    std::unique_ptr<ChorusBase> chorus1L, chorus1R, chorus2L, chorus2R;
    DCBlock dcBlock1L, dcBlock1R, dcBlock2L, dcBlock2R;
    bool isChorus1Enabled = true, isChorus2Enabled = false;
};

/** The chorus stage: the chorus engine mixed with the dry signal by the linear rule, so the
    output is dry x (1 - mix) + mix x (x + 1.4 x chorus).

    Threads: construct and `prepare` while no block runs (they allocate); `setParameters` and
    `process` on the audio thread. Settings are applied at the start of the next block.
*/
class JunoChorus
{
public:
    JunoChorus();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    JunoChorusParameters getParameters() const noexcept { return parameters; }

    /** Stores only; the next `process` applies them. */
    void setParameters (const JunoChorusParameters& p) noexcept { parameters = p; }

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        if (Velmora::DSP::routeInputToOutput (context))
            processBlock (context.getOutputBlock());
    }

    const ChorusEngine& getEngine() const noexcept { return *cengine; }

private:
    void processBlock (juce::dsp::AudioBlock<float> block) noexcept;

    JunoChorusParameters parameters;
    double sampleRate = 44100.0;
    size_t preparedChannels = 2, maximumBlockSize = 512;
    juce::dsp::DryWetMixer<float> dryWet;
    std::unique_ptr<ChorusEngine> cengine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JunoChorus)
};
