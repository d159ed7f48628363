// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AudioDelay.h"
#include "DSP/ConvolutionReverb.h"
#include "DSP/CutFilter.h"
#include "DSP/Distortion.h"
#include "DSP/Equalizer.h"
#include "DSP/JunoChorus.h"
#include "DSP/PeakLimiterProcessor.h"
#include "DSP/VCompressorProcessor.h"
#include "Parameters/PresetRecords.h"

#include <array>
#include <tuple>
#include <type_traits>

/** The stage positions of the effect chain, in processing order. */
enum ChainPositions : int
{
    DrivePos = 0,
    SaturationPos,
    DriveOutPos,
    FilterOnePos,
    ChorusPos,
    PhaserPos,
    DelayPos,
    ReverbPos,
    ConvReverbPos,
    EqualizerPos,
    DistortionPos,
    GainPos,
    LimiterPos,
    CompressorPos,
    NumChainPositions
};

/** The 14-stage stereo effect chain both sound engines run over their audio, in place.

    Each stage has a bypass flag (all clear at construction); a bypassed stage is skipped, so
    with every flag set a block comes out bit for bit as it went in. The owning engine decides
    every block which stages run and with which settings (see `StereoChainUpdater`).

    Gain stages take dB (10^(dB / 20); -100 dB or less is silence) and, as the framework builds
    them, stay silent until first set: owners set the master gain when preparing or force it
    with the first update. The saturation stage is
    constructed with the soft clipper both engines install, so it never runs without a
    function. The chain keeps state for one or two channels.

    Threads: construct, `prepare` and `reset` while no block runs (they allocate); everything
    else on the audio thread, where nothing allocates, locks or waits.
*/
class StereoChain
{
public:
    using Gain = juce::dsp::Gain<float>;
    using Shaper = juce::dsp::WaveShaper<float>;

    StereoChain();

    template <int Position>
    auto& get() noexcept { return std::get<Position> (stages); }

    template <int Position>
    const auto& get() const noexcept { return std::get<Position> (stages); }

    template <int Position>
    void setBypassed (bool shouldBeBypassed) noexcept { setBypassed (Position, shouldBeBypassed); }

    template <int Position>
    bool isBypassed() const noexcept { return isBypassed (Position); }

    void setBypassed (int position, bool shouldBeBypassed) noexcept;
    bool isBypassed (int position) const noexcept;

    /** Prepares every stage in index order (the waveshaper needs nothing). */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Resets every stage in index order. */
    void reset();

    /** Audio thread: whether the host renders offline; the convolution reverb then has a newly
        selected response in place at the next block. */
    void setNonRealtime (bool isNonRealtime) noexcept { get<ConvReverbPos>().setNonRealtime (isNonRealtime); }

    /** Runs the stages in index order; a stage runs when neither its flag nor the context's is
        set. A context with separate blocks is first copied to its output, then processed there. */
    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        juce::dsp::ProcessContextReplacing<float> inPlace (context.getOutputBlock());
        inPlace.isBypassed = ! Velmora::DSP::routeInputToOutput (context);
        processStages (inPlace, std::make_index_sequence<NumChainPositions>());
    }

    /** The framework's fast hyperbolic-tangent approximation, unclamped: the saturation curve. */
    static float softClip (float x) noexcept;

    /** Butterworth low-pass (high-pass) of order 2 x (slope + 1) at the cutoff, as slope + 1
        second-order sections (none for a slope outside 0 .. 3). The same sections as the
        framework's high-order Butterworth design, computed without allocating, each also as
        the state-variable shape the cut filter runs. The design frequency is kept within
        20 Hz .. 0.49 x the sample rate: 0 Hz would give undefined coefficients and a cutoff at
        or above half the rate an unstable section. */
    static CutFilterDesign makeLowPassCoefficients (float cutoffHz, int slope, double sampleRate) noexcept;
    static CutFilterDesign makeHighPassCoefficients (float cutoffHz, int slope, double sampleRate) noexcept;

    /** Loads a design into the cascade as it is (`CutFilterStereo::load`): slope s clears the
        flags of sections 0 to s and gives them designs 0 to s; every other section is bypassed. */
    static void updateCutFilterStereo (CutFilterStereo& cutFilter, const CutFilterDesign& design, int slope) noexcept;

    /** The delay's tempo note divisions, in quarter notes, indexed by `delayDivision` (clamped
        to 0 .. 14). */
    static double getDivisionQuarterNotes (int division) noexcept;

    /** The length of a note division in ms: 60000 / max(1, bpm) x its quarter notes. */
    static double getDivisionMs (int division, double tempoBpm) noexcept;

    static constexpr int numDelayDivisions = 15;

private:
    template <size_t... Index>
    void processStages (const juce::dsp::ProcessContextReplacing<float>& context, std::index_sequence<Index...>) noexcept
    {
        (processStage<Index> (context), ...);
    }

    template <size_t Index>
    void processStage (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        auto& stage = std::get<Index> (stages);

        if (! bypassed[Index] && ! context.isBypassed)
        {
            stage.process (context);
        }
        else if constexpr (std::is_same_v<std::decay_t<decltype (stage)>, CutFilterStereo>)
        {
            // Only so its sections know they sat out and start clean when they run again;
            // the other stages are simply skipped (in place there is nothing to copy).
            auto bypassedContext = context;
            bypassedContext.isBypassed = true;
            stage.process (bypassedContext);
        }
    }

    std::tuple<Gain, Shaper, Gain, CutFilterStereo, JunoChorus, juce::dsp::Phaser<float>, AudioDelay,
               juce::dsp::Reverb, ConvolutionReverb, Equalizer, Distortion, Gain,
               PeakLimiterProcessor<float>, VCompressorProcessor<float>> stages;
    std::array<bool, NumChainPositions> bypassed {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoChain)
};
