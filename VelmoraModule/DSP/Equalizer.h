// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikFilters.h"
#include "DSP/EffectUnitContext.h"
#include "Parameters/PresetRecords.h"

/** The three-band equalizer stage: low shelf, mid peak and high shelf in series, per channel.
    A boosted mid band is a constant-Q peak; a cut one switches to the non-constant-Q design.

    Threads: `prepare` while no block runs; `setParameters` and `process` on the audio thread.
*/
class Equalizer
{
public:
    Equalizer() = default;

    /** Resets every band and designs it for the rate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    void reset() noexcept {}

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        if (Velmora::DSP::routeInputToOutput (context))
            processBlock (context.getOutputBlock());
    }

    EqualizerParameters getParameters() const noexcept { return parameters; }

    /** Stores the settings as given (the filters keep a design frequency below half the rate
        and give a Q of 0 or less the default 0.707). Bands are redesigned only when their
        settings change. */
    void setParameters (const EqualizerParameters& p) noexcept;

private:
    void processBlock (juce::dsp::AudioBlock<float> block) noexcept;
    float processSample (size_t channel, float sample) noexcept;
    void applyBandSettings() noexcept;

    int numChannels = 2;
    float sampleRate = 44100.0f;
    ASPiK::AudioFilter lowShelf[Velmora::DSP::maxUnitChannels];
    ASPiK::AudioFilter midNotch[Velmora::DSP::maxUnitChannels];
    ASPiK::AudioFilter highShelf[Velmora::DSP::maxUnitChannels];
    EqualizerParameters parameters;

    ASPiK::AudioFilterParameters lowShelfParameters { ASPiK::filterAlgorithm::kLowShelf, 125.0, 0.707, 0.0 };
    ASPiK::AudioFilterParameters midParameters { ASPiK::filterAlgorithm::kCQParaEQ, 1000.0, 0.707, 0.0 };
    ASPiK::AudioFilterParameters highShelfParameters { ASPiK::filterAlgorithm::kHiShelf, 8000.0, 0.707, 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Equalizer)
};
