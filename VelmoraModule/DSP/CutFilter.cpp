// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/CutFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** How long a new cascade runs over the recent input before it is heard: its slowest pole
        decays to e^-8 (about -70 dB) of where the settling started. */
    constexpr double settleTimeConstants = 8.0;

    /** The rate, per sample, at which a pole pair of this shape decays: its time constant
        2 Q / w is 1 / (k pi f) seconds, which is 1 / (k atan g) samples at any rate. */
    double decayPerSample (double g, double k) noexcept
    {
        return k * std::atan (g);
    }
}

//==============================================================================
void FilterStereo::reset() noexcept
{
    for (auto& channel : state)
        channel = { 0.0, 0.0 };
}

void FilterStereo::setDesign (const SectionCoefficients& coefficients, const SectionShape& newShape) noexcept
{
    record = coefficients;
    shape = newShape;
    setRunningG (g);
}

void FilterStereo::setRunningG (double newG) noexcept
{
    g = newG;
    a1 = 1.0 / (1.0 + g * (g + shape.k));
    a2 = g * a1;
    a3 = g * a2;
}

double FilterStereo::settleAt (size_t channel, double x) noexcept
{
    // A constant input leaves the band-pass integrator at rest and the low-pass one at the
    // input; the high-pass output is then 0.
    state[channel] = { 0.0, x };
    return shape.low * x;
}

void FilterStereo::run() noexcept
{
    if (satOut)
    {
        reset();
        satOut = false;
    }
}

//==============================================================================
double CutFilterStereo::Cascade::process (size_t channel, double x) noexcept
{
    for (size_t i = 0; i < (size_t) numSections; ++i)
        if (! bypassed[i])
            x = sections[i].processSample (channel, x);

    return x;
}

void CutFilterStereo::Cascade::jumpToDesign() noexcept
{
    runningG = glideTarget = designG();
    glideFactor = 1.0;

    for (auto& section : sections)
        section.setRunningG (runningG);
}

double CutFilterStereo::Cascade::slowestK() const noexcept
{
    auto slowest = 0.0;

    for (size_t i = 0; i < (size_t) numSections; ++i)
        if (! bypassed[i])
            slowest = slowest == 0.0 ? sections[i].getShape().k : std::min (slowest, sections[i].getShape().k);

    return slowest;
}

double CutFilterStereo::Cascade::fastestGlide (double fromG, double toG) const noexcept
{
    // Where the glide goes slowest: at the lower end of its way.
    return std::log (2.0) * decayPerSample (std::min (fromG, toG), slowestK()) / timeConstantsPerOctave;
}

void CutFilterStereo::Cascade::beginBlock (size_t numSamples) noexcept
{
    const auto target = designG();

    if (runningG <= 0.0 || numSamples == 0)
    {
        jumpToDesign();
        return;
    }

    for (auto& section : sections)
        section.setRunningG (runningG);

    glideTarget = target;
    glideFactor = 1.0;

    if (target == runningG)
        return;

    const auto fastest = fastestGlide (runningG, target);
    const auto wanted = std::log (target / runningG) / (double) numSamples;
    glideFactor = std::exp (std::clamp (wanted, -fastest, fastest));
}

void CutFilterStereo::Cascade::advance() noexcept
{
    if (runningG == glideTarget)
        return;

    const auto next = runningG * glideFactor;
    runningG = (glideFactor > 1.0 ? next >= glideTarget : next <= glideTarget) ? glideTarget : next;

    for (size_t i = 0; i < (size_t) numSections; ++i)
        if (! bypassed[i])
            sections[i].setRunningG (runningG);
}

//==============================================================================
void CutFilterStereo::prepare (const juce::dsp::ProcessSpec& spec)
{
    size_t length = 1;

    while ((double) length < historySeconds * spec.sampleRate)
        length <<= 1;

    for (auto& channel : history)
        channel.assign (length, 0.0f);

    historyMask = length - 1;
    lastBlockSize = std::max<size_t> (1, spec.maximumBlockSize);
    fadeLength = std::max (1, (int) std::lround (crossfadeSeconds * spec.sampleRate));
    reset();
}

void CutFilterStereo::reset() noexcept
{
    for (auto* cascade : { &current, &outgoing })
    {
        for (auto& section : cascade->sections)
        {
            section.reset();
            section.keepState();
        }

        cascade->runningG = 0.0; // the next design applies at once
    }

    for (auto& channel : history)
        std::fill (channel.begin(), channel.end(), 0.0f);

    historyWrite = historyFilled = 0;
    jumpTo ({ 0.0, 0.0, 1.0 });
}

//==============================================================================
void CutFilterStereo::load (const CutFilterDesign& design, int slope) noexcept
{
    for (int i = 0; i < numSections; ++i)
    {
        const auto runs = slope >= 0 && slope < numSections && i <= slope;
        current.bypassed[(size_t) i] = ! runs;

        if (runs)
            current.sections[(size_t) i].setDesign (i < design.numSets ? design.sets[(size_t) i] : SectionCoefficients { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f },
                                                    i < design.numSets ? design.shapes[(size_t) i] : SectionShape {});
    }
}

bool CutFilterStereo::loadStep (const CutFilterDesign& design, int slope) noexcept
{
    const auto target = design.numSets > 0 ? design.shapes[0].g : SectionShape {}.g;
    const auto from = current.runningG;

    if (from > 0.0 && target != from)
    {
        const auto wanted = std::abs (std::log (target / from)) / (double) std::max<size_t> (1, lastBlockSize);

        if (wanted > current.fastestGlide (from, target))
            return beginTransition (design, slope);
    }

    load (design, slope);
    return true;
}

bool CutFilterStereo::beginTransition (const CutFilterDesign& design, int slope) noexcept
{
    // The outgoing cascade is still heard: taking it over now would jump.
    if (weights[outgoingCascade] > 0.0 || targets[outgoingCascade] > 0.0)
        return false;

    // What the current cascade plays keeps playing, as the outgoing one, while it fades out.
    outgoing = current;
    weights[outgoingCascade] = weights[currentCascade];
    weights[currentCascade] = 0.0;

    load (design, slope);
    current.jumpToDesign();
    settleOnHistory();
    startFade ({ 0.0, 0.0, 1.0 });
    return true;
}

void CutFilterStereo::fadeToDry() noexcept
{
    if (weights[input] < 1.0 || remaining > 0)
        startFade ({ 1.0, 0.0, 0.0 });
}

void CutFilterStereo::settleOnHistory() noexcept
{
    double needed = 0.0;

    for (size_t i = 0; i < (size_t) numSections; ++i)
        if (! current.bypassed[i])
            if (const auto rate = decayPerSample (current.runningG, current.sections[i].getShape().k); rate > 0.0)
                needed = std::max (needed, settleTimeConstants / rate);

    const auto length = std::min (historyFilled, (size_t) std::ceil (needed));

    for (size_t ch = 0; ch < history.size(); ++ch)
    {
        if (history[ch].empty())
            continue;

        // From a state at rest on the oldest sample used, then over the input since.
        auto position = (historyWrite - length) & historyMask;
        auto y = (double) history[ch][position];

        for (size_t i = 0; i < (size_t) numSections; ++i)
            if (! current.bypassed[i])
                y = current.sections[i].settleAt (ch, y);

        for (size_t n = 0; n < length; ++n, position = (position + 1) & historyMask)
            current.process (ch, history[ch][position]);
    }

    for (auto& section : current.sections)
        section.keepState();
}

void CutFilterStereo::startFade (const Weights& to) noexcept
{
    targets = to;
    remaining = fadeLength;

    for (size_t i = 0; i < weights.size(); ++i)
        steps[i] = (targets[i] - weights[i]) / fadeLength;
}

void CutFilterStereo::jumpTo (const Weights& to) noexcept
{
    weights = targets = to;
    steps = {};
    remaining = 0;
}

//==============================================================================
void CutFilterStereo::remember (const std::array<float*, Velmora::DSP::maxUnitChannels>& channels, size_t numChannels,
                                size_t numSamples) noexcept
{
    if (historyMask == 0)
        return;

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        auto position = historyWrite;

        for (size_t i = 0; i < numSamples; ++i, position = (position + 1) & historyMask)
            history[ch][position] = channels[ch][i];
    }

    historyWrite = (historyWrite + numSamples) & historyMask;
    historyFilled = std::min (historyFilled + numSamples, historyMask + 1);
}

void CutFilterStereo::processBlock (const std::array<float*, Velmora::DSP::maxUnitChannels>& channels, size_t numChannels,
                                    size_t numSamples, bool run) noexcept
{
    remember (channels, numChannels, numSamples);

    if (numSamples > 0)
        lastBlockSize = numSamples;

    const bool fadingToInput = remaining > 0 && targets[input] == 1.0;

    if (! run && ! fadingToInput)
    {
        // Switched off at once (only a fade the owner asked for outlives the stage's flag):
        // the block passes as it came, and the sections start cleared when they run again.
        jumpTo ({ 1.0, 0.0, 0.0 });

        for (auto& section : current.sections)
            section.sitOut();

        return;
    }

    if (run)
    {
        for (size_t i = 0; i < (size_t) numSections; ++i)
        {
            if (current.bypassed[i])
                current.sections[i].sitOut();
            else
                current.sections[i].run();
        }

        // Switched on without a transition (nothing asked for one): the cascade at once.
        if (remaining == 0 && weights[input] == 1.0)
        {
            jumpTo ({ 0.0, 0.0, 1.0 });
            current.jumpToDesign();
        }
    }

    const auto runOutgoing = weights[outgoingCascade] > 0.0 || targets[outgoingCascade] > 0.0;
    current.beginBlock (numSamples);

    if (runOutgoing)
        outgoing.beginBlock (numSamples);

    // Sample by sample over the channels: a gliding cutoff and the crossfade's weights move
    // once per sample, the same for every channel.
    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto mixing = remaining > 0 || weights[currentCascade] != 1.0;

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            const double x = channels[ch][i];
            const auto y = current.process (ch, x);

            if (! mixing)
            {
                channels[ch][i] = (float) y;
                continue;
            }

            const auto old = runOutgoing ? outgoing.process (ch, x) : 0.0;
            channels[ch][i] = (float) (weights[input] * x + weights[outgoingCascade] * old + weights[currentCascade] * y);
        }

        current.advance();

        if (runOutgoing)
            outgoing.advance();

        if (remaining > 0)
        {
            if (--remaining == 0)
                weights = targets;
            else
                for (size_t k = 0; k < weights.size(); ++k)
                    weights[k] += steps[k];
        }
    }

    // Faded out: the stage rests from the next block on.
    if (! run && remaining == 0)
        for (auto& section : current.sections)
            section.sitOut();
}
