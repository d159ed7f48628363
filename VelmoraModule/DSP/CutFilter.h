// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/EffectUnitContext.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** Five normalised coefficients of a second-order section: b0, b1, b2, a1, a2 (a0 = 1), in
    the order the framework's IIR coefficient record keeps them. */
using SectionCoefficients = std::array<float, 5>;

/** The same second-order section as a state-variable filter with trapezoidal integrators:
    g = tan(pi f / fs), k = 1 / Q, and the weights of its low-, band- and high-pass outputs in
    the section's output. The default passes its input through unchanged. */
struct SectionShape
{
    double g = 1.0, k = 2.0;
    double low = 1.0, band = 2.0, high = 1.0;
};

/** A cut-filter design: one to four second-order sections, as coefficients and as shapes (the
    same transfer functions). A plain value, so designing one on the audio thread allocates
    nothing. */
struct CutFilterDesign
{
    std::array<SectionCoefficients, 4> sets {};
    std::array<SectionShape, 4> shapes {};
    int numSets = 0;
};

/** One second-order section for up to two channels, run as a state-variable filter with
    trapezoidal integrators: its state is the integrators' outputs, so a cutoff that moves while
    it runs takes over from the running signal without the jolt a direct-form section gives when
    its coefficients change under it. The section starts as a pass-through. A section that sat
    out starts from a cleared state when it runs again, so no stale memory rings out.

    Its cascade (`CutFilterStereo`) decides the cutoff it runs at (`setRunningG`), which may lag
    the design while the cascade glides to it.
*/
class FilterStereo
{
public:
    void reset() noexcept;

    /** Takes a design: its coefficients as the record `getCoefficients` gives back, its shape
        as what runs (at the cutoff the cascade runs). Never allocates. */
    void setDesign (const SectionCoefficients& coefficients, const SectionShape& shape) noexcept;
    SectionCoefficients getCoefficients() const noexcept { return record; }
    const SectionShape& getShape() const noexcept { return shape; }

    /** The cutoff (as g) the section runs at now. */
    void setRunningG (double g) noexcept;

    /** One sample of one channel (0 or 1). */
    double processSample (size_t channel, double x) noexcept
    {
        auto& s = state[channel];
        const auto v3 = x - s[1];
        const auto v1 = a1 * s[0] + a2 * v3;
        const auto v2 = s[1] + a2 * s[0] + a3 * v3;
        s[0] = 2.0 * v1 - s[0];
        s[1] = 2.0 * v2 - s[1];
        return shape.low * v2 + shape.band * v1 + shape.high * (x - shape.k * v1 - v2);
    }

    /** Sets a channel's state to where a constant input `x` leaves it (low-pass output x,
        band-pass output 0) and returns the section's output for it. */
    double settleAt (size_t channel, double x) noexcept;

    /** The block's bookkeeping: a section that sits out remembers it, and one that runs again
        after sitting out starts cleared. */
    void sitOut() noexcept { satOut = true; }
    void run() noexcept;

    /** Runs from here on with the state it has (a transition has just settled it). */
    void keepState() noexcept { satOut = false; }

private:
    SectionCoefficients record { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    SectionShape shape;
    double g = 1.0, a1 = 1.0 / 3.0, a2 = 1.0 / 3.0, a3 = 1.0 / 3.0;
    std::array<std::array<double, 2>, Velmora::DSP::maxUnitChannels> state {};
    bool satOut = false;
};

/** Four cascaded second-order sections, each with its own bypass flag; slope s of `FilterSlope`
    runs sections 0 to s (12 to 48 dB per octave).

    A new cutoff of the same type and slope (a step of the owner's ramp, `loadStep`) is glided to
    sample by sample over the next block when the cascade's slowest pole can follow that fast: a
    resonant pole swept past a tone faster than it rings out would ring up above the tone. A
    step too fast for that (large steps, and most steps deep in the bass) is made like the
    changes that are no steps at all (another type or slope, the stage switched on or off, see
    `beginTransition` and `fadeToDry`): a new cascade starts with the state it would have reached
    on the stage's recent input (kept here, per channel) and the output crossfades linearly to it
    from what it was. So what follows a change is never louder than what the settings it passes
    give at steady state, and nothing jumps.

    The output is a mix of three signals whose weights always sum to 1: the input, the outgoing
    cascade (the design before the last transition, fading out) and the current cascade.

    Threads: `prepare` while no block runs (it allocates the history); everything else on the
    audio thread, where nothing allocates.
*/
class CutFilterStereo
{
public:
    static constexpr int numSections = 4;

    /** Length of a transition's crossfade. */
    static constexpr double crossfadeSeconds = 0.02;

    /** Input kept for starting a new cascade where it would be now (longer than the settling
        of the slowest design, 48 dB per octave at 20 Hz, needs). */
    static constexpr double historySeconds = 0.35;

    /** A gliding cutoff moves at most one octave in this many time constants of the slowest
        pole at the frequency it passes; a faster step crossfades instead. */
    static constexpr double timeConstantsPerOctave = 48.0;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        const auto run = Velmora::DSP::routeInputToOutput (context);
        auto& block = context.getOutputBlock();
        const auto channels = std::min (block.getNumChannels(), Velmora::DSP::maxUnitChannels);
        std::array<float*, Velmora::DSP::maxUnitChannels> pointers {};

        for (size_t ch = 0; ch < channels; ++ch)
            pointers[ch] = block.getChannelPointer (ch);

        processBlock (pointers, channels, block.getNumSamples(), run);
    }

    FilterStereo& getSection (int index) noexcept { return current.sections[(size_t) index]; }
    void setBypassed (int index, bool shouldBeBypassed) noexcept { current.bypassed[(size_t) index] = shouldBeBypassed; }
    bool isBypassed (int index) const noexcept { return current.bypassed[(size_t) index]; }

    /** Loads a design into the sections at once, as it is: slope s runs sections 0 to s, any
        other slope none. The running cutoff glides to the design's from the next block on, no
        faster than `timeConstantsPerOctave` allows (at once after `reset`). */
    void load (const CutFilterDesign& design, int slope) noexcept;

    /** A new cutoff for the running type and slope: glided to over the next block when the
        cascade can follow, else crossfaded in as `beginTransition` does. False when that has
        to wait for a crossfade still running: try again at the next block. */
    bool loadStep (const CutFilterDesign& design, int slope) noexcept;

    /** Loads a design that is no small step from the running one (slope s runs sections 0 to
        s). The sections take it at once, settled on the recent input, and over the crossfade
        the output moves to them from what it is now. False, and nothing changed, while the
        previous transition still fades its outgoing cascade out: try again at the next block. */
    bool beginTransition (const CutFilterDesign& design, int slope) noexcept;

    /** The stage is being switched off (its flag set by the same update): over the crossfade
        the output moves to the input, then the stage rests and leaves blocks as they come. */
    void fadeToDry() noexcept;

private:
    enum Source { input = 0, outgoingCascade = 1, currentCascade = 2 };
    using Weights = std::array<double, 3>;

    struct Cascade
    {
        std::array<FilterStereo, numSections> sections;
        std::array<bool, numSections> bypassed {};
        double runningG = 0.0;       // 0: takes its design's cutoff at once
        double glideFactor = 1.0;    // per sample, while gliding
        double glideTarget = 0.0;

        double process (size_t channel, double x) noexcept;
        void beginBlock (size_t numSamples) noexcept;
        void advance() noexcept;
        void jumpToDesign() noexcept;
        double designG() const noexcept { return sections[0].getShape().g; }
        double slowestK() const noexcept;

        /** Per sample, the largest change of ln g a glide may make from `fromG` to `toG`. */
        double fastestGlide (double fromG, double toG) const noexcept;
    };

    void processBlock (const std::array<float*, Velmora::DSP::maxUnitChannels>& channels, size_t numChannels,
                       size_t numSamples, bool run) noexcept;
    void remember (const std::array<float*, Velmora::DSP::maxUnitChannels>& channels, size_t numChannels,
                   size_t numSamples) noexcept;
    void settleOnHistory() noexcept;
    void startFade (const Weights& to) noexcept;
    void jumpTo (const Weights& to) noexcept;

    Cascade current, outgoing;
    Weights weights { 0.0, 0.0, 1.0 }, targets { 0.0, 0.0, 1.0 }, steps {};
    int remaining = 0, fadeLength = 1;
    size_t lastBlockSize = 512; // what the next block's glide is judged on

    std::array<std::vector<float>, Velmora::DSP::maxUnitChannels> history;
    size_t historyMask = 0, historyWrite = 0, historyFilled = 0;
};
