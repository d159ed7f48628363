// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikTube.h"
#include "DSP/EffectUnitContext.h"
#include "Parameters/PresetRecords.h"

/** The distortion stage: one four-triode tube pre-amplifier per channel, driven by the input
    gain, with a high shelf (the tone filter) between its third and fourth stages.

    Threads: `prepare` while no block runs; `setParameters` and `process` on the audio thread.
*/
class Distortion
{
public:
    Distortion() = default;

    /** Rebuilds both channels' amplifiers for the rate, so every filter is designed for it. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    void reset() noexcept {}

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        if (Velmora::DSP::routeInputToOutput (context))
            processBlock (context.getOutputBlock());
    }

    DistortionParameters getParameters() const noexcept { return parameters; }

    /** Stores the settings as given (the shelf keeps its design frequency below half the
        rate). */
    void setParameters (const DistortionParameters& p) noexcept;

private:
    void processBlock (juce::dsp::AudioBlock<float> block) noexcept;

    int numChannels = 2;
    float sampleRate = 44100.0f;
    ASPiK::ClassATubePre amplifier[Velmora::DSP::maxUnitChannels];
    DistortionParameters parameters;
    ASPiK::ClassATubePreParameters tubeParameters = makeInitialTubeParameters();

    static ASPiK::ClassATubePreParameters makeInitialTubeParameters() noexcept
    {
        ASPiK::ClassATubePreParameters p;
        p.saturation = 1.0;
        return p;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Distortion)
};
