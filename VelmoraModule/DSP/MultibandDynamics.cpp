// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/MultibandDynamics.h"

namespace Velmora::DSP
{
//==============================================================================
DynamicsBandParameters DynamicsBandParameters::limited() const noexcept
{
    const DynamicsBandParameters defaults;
    // Starts from a copy so that the switches, such as `enabled` and `mute`, keep their values;
    // only the numbers are limited.
    DynamicsBandParameters p = *this;
    p.threshold = clampSetting (threshold, silenceDb, 24.0, defaults.threshold);
    // A ratio of at least 1 keeps the divisions by it defined and the slope between 0 and -0.99,
    // so a band never expands.
    p.ratio = clampSetting (ratio, 1.0, 100.0, defaults.ratio);
    p.attack = clampSetting (attack, 0.0, 10000.0, defaults.attack);
    p.release = clampSetting (release, 0.0, 10000.0, defaults.release);
    p.knee = clampSetting (knee, 0.0, 48.0, defaults.knee);
    p.makeupGain = clampSetting (makeupGain, -48.0, 48.0, defaults.makeupGain);
    return p;
}

//==============================================================================
void DynamicsProcessor::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    envelope = silenceDb;
    currentGR = 0.0;
    // Runs last, because the attack and release coefficients are computed from the new
    // `sampleRate`.
    setParameters (parameters);
}

// The envelope is left alone, so a settings change during playback carries on from the current
// level.
void DynamicsProcessor::setParameters (const DynamicsBandParameters& newParameters) noexcept
{
    parameters = newParameters;
    attackCoeff = envelopeCoefficient (parameters.attack, sampleRate);
    releaseCoeff = envelopeCoefficient (parameters.release, sampleRate);
    makeupDb = parameters.makeupGain;

    if (parameters.autoMakeup)
        makeupDb += -parameters.threshold * (1.0 - 1.0 / parameters.ratio) * 0.5;
}

// Returns the gain change in dB, 0 or below. With ratio 4 the slope is -0.75, so 12 dB over the
// threshold gives -9 dB.
double DynamicsProcessor::gainForEnvelope (double envelopeDb) const noexcept
{
    const auto threshold = parameters.threshold;
    const auto knee = parameters.knee;
    const auto slope = 1.0 / parameters.ratio - 1.0;
    const auto over = envelopeDb - threshold;

    if (knee > 0.0 && std::abs (over) < knee / 2.0)
    {
        // `x` is the height above the knee's lower end. The curve starts at 0 there and meets the
        // straight line at the upper end, so the gain has no jump. With threshold -20, knee 6 and
        // ratio 4, an envelope of -20 gives -0.75 x 9 / 12 = -0.56 dB.
        const auto x = envelopeDb - (threshold - knee / 2.0);
        return slope * x * x / (2.0 * knee);
    }

    return over > 0.0 ? over * slope : 0.0;
}

void DynamicsProcessor::processFrame (double& left, double& right) noexcept
{
    // Tested before `enabled`, so a muted band is silent even when its dynamics are switched off.
    // A disabled band passes unchanged, without makeup gain.
    if (parameters.mute)
    {
        left = right = 0.0;
        return;
    }

    if (! parameters.enabled)
        return;

    // The louder channel sets one gain for both, so the stereo image does not shift when only one
    // side is loud.
    const auto level = levelToDb (std::max (std::abs (left), std::abs (right)));
    // The coefficient is the share of the remaining gap closed per sample: from -40 towards -20 dB
    // with 0.1, the next value is -38 dB.
    envelope += (level - envelope) * (level > envelope ? attackCoeff : releaseCoeff);

    // Kept apart from the makeup gain, so the meter shows the reduction alone.
    currentGR = gainForEnvelope (envelope);
    const auto gain = ASPiK::dB2Raw (currentGR + makeupDb);
    left *= gain;
    right *= gain;
}

//==============================================================================
LRCrossover::LRCrossover()
{
    prepare (sampleRate);
}

void LRCrossover::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    for (int channel = 0; channel < 2; ++channel)
    {
        lpFilter[channel].reset (sampleRate);
        hpFilter[channel].reset (sampleRate);
    }

    design();

    for (int channel = 0; channel < 2; ++channel)
    {
        // Setting unchanged parameters does not redesign a filter, so after a rate change at the
        // same frequency the coefficients must be computed explicitly.
        lpFilter[channel].calculateFilterCoeffs();
        hpFilter[channel].calculateFilterCoeffs();
    }
}

void LRCrossover::setCrossoverFrequency (double frequency) noexcept
{
    // `applySettings` calls this for every crossover on any change, so equal values return before
    // a redesign.
    if (frequency == crossoverFreq)
        return;

    crossoverFreq = frequency;
    design();
}

void LRCrossover::design() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        // Low and high halves share one frequency, which lets the two bands add up again without a
        // hole or bump at the split.
        lpFilter[channel].setParameters ({ ASPiK::filterAlgorithm::kLWRLPF2, crossoverFreq, 0.707, 0.0 });
        hpFilter[channel].setParameters ({ ASPiK::filterAlgorithm::kLWRHPF2, crossoverFreq, 0.707, 0.0 });
    }
}

//==============================================================================
MultibandDynamics::MultibandDynamics()
{
    // Nothing is published yet: the audio side starts from the default settings.
    for (auto& p : processors)
        p.prepare (control.current().sampleRate);

    applySettings (control.current());
}

void MultibandDynamics::prepare (double newSampleRate, int samplesPerBlock)
{
    // The filters are not touched here: `applySettings` resets them on the audio side once it sees
    // a new `prepareCount`.
    control.prepare (newSampleRate, samplesPerBlock);
}

void MultibandDynamics::setNumBands (int newNumBands)
{
    // At least one band, so `lastBand` in `processBlock` is never negative.
    control.update ([newNumBands] (Settings& s) { s.numBands = std::clamp (newNumBands, 1, MaxBands); });
}

int MultibandDynamics::getNumBands() const
{
    return control.read ([] (const Settings& s) { return s.numBands; });
}

void MultibandDynamics::setCrossoverFrequency (int index, double frequency)
{
    // There is one split fewer than bands. The frequencies are not sorted here, and `processBlock`
    // splits in index order from the lowest band up.
    if (index < 0 || index >= MaxBands - 1)
        return;

    control.update ([index, frequency] (Settings& s)
    {
        s.crossoverFrequencies[(size_t) index] = clampSetting (frequency, 20.0, 20000.0, 1000.0);
    });
}

double MultibandDynamics::getCrossoverFrequency (int index) const
{
    if (index < 0 || index >= MaxBands - 1)
        return 1000.0;

    return control.read ([index] (const Settings& s) { return s.crossoverFrequencies[(size_t) index]; });
}

void MultibandDynamics::setBandParameters (int band, const DynamicsBandParameters& parameters)
{
    // Bands beyond the current count are accepted too, and their settings apply once the count is
    // raised.
    if (band < 0 || band >= MaxBands)
        return;

    const auto limited = parameters.limited();
    control.update ([band, &limited] (Settings& s) { s.bands[(size_t) band] = limited; });
}

DynamicsBandParameters MultibandDynamics::getBandParameters (int band) const
{
    if (band < 0 || band >= MaxBands)
        return {};

    return control.read ([band] (const Settings& s) { return s.bands[(size_t) band]; });
}

double MultibandDynamics::getGainReduction (int band) const
{
    if (band < 0 || band >= MaxBands)
        return 0.0;

    // Relaxed order is enough, as the reading is a single value for display and no other data
    // depends on it.
    return (double) gainReductions[(size_t) band].load (std::memory_order_relaxed);
}

void MultibandDynamics::applySettings (const Settings& settings) noexcept
{
    // Preparing clears the filter states and envelopes, so it happens only for a new `prepare`; an
    // ordinary edit keeps the sound running.
    if (settings.prepareCount != appliedPrepareCount)
    {
        appliedPrepareCount = settings.prepareCount;

        for (auto& c : crossovers)
            c.prepare (settings.sampleRate);

        for (auto& row : alignment)
            for (auto& c : row)
                c.prepare (settings.sampleRate);

        for (auto& p : processors)
            p.prepare (settings.sampleRate);
    }

    numBands = settings.numBands;

    for (size_t c = 0; c < crossovers.size(); ++c)
    {
        crossovers[c].setCrossoverFrequency (settings.crossoverFrequencies[c]);

        for (auto& row : alignment)
            row[c].setCrossoverFrequency (settings.crossoverFrequencies[c]);
    }

    for (size_t b = 0; b < processors.size(); ++b)
        if (! (processors[b].getParameters() == settings.bands[b]))
            processors[b].setParameters (settings.bands[b]);
}

void MultibandDynamics::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // Settings change only between blocks. This comes before the channel check, so a mono block,
    // which passes unprocessed, still picks them up.
    if (control.acquire())
        applySettings (control.current());

    if (buffer.getNumChannels() < 2)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto numSamples = buffer.getNumSamples();
    const auto lastBand = numBands - 1;

    for (int n = 0; n < numSamples; ++n)
    {
        double l = left[n], r = right[n];

        // A single band bypasses the crossovers and so gets none of their phase shift.
        if (lastBand == 0)
        {
            processors[0].processFrame (l, r);
            left[n] = static_cast<float> (l);
            right[n] = static_cast<float> (r);
            continue;
        }

        double sumL = 0.0, sumR = 0.0;

        for (int band = 0; band < lastBand; ++band)
        {
            // Each pass splits what is left: the low part becomes this band, and the high part
            // goes on as input to the next split.
            const auto splitL = crossovers[(size_t) band].processSample (l, 0);
            const auto splitR = crossovers[(size_t) band].processSample (r, 1);
            auto bandL = splitL.low, bandR = splitR.low;

            // The higher bands still pass the later crossovers, which turn their phase, so this
            // band gets the same turn from all-passes. With four bands, band 0 passes those of
            // splits 1 and 2, band 1 that of split 2, and band 2 none. Without them the bands
            // would partly cancel when summed.
            for (int c = band + 1; c < lastBand; ++c)
            {
                auto& allPass = alignment[(size_t) band][(size_t) c];
                bandL = allPass.processAllPass (bandL, 0);
                bandR = allPass.processAllPass (bandR, 1);
            }

            processors[(size_t) band].processFrame (bandL, bandR);
            sumL += bandL;
            sumR += bandR;

            l = splitL.high;
            r = splitR.high;
        }

        // The top band is whatever remains above the last split, so it needs no alignment.
        processors[(size_t) lastBand].processFrame (l, r);
        left[n] = static_cast<float> (sumL + l);
        right[n] = static_cast<float> (sumR + r);
    }

    // Published once per block, so a reader sees the value from the last sample.
    for (size_t band = 0; band < processors.size(); ++band)
        gainReductions[band].store ((float) processors[band].getCurrentGainReduction(), std::memory_order_relaxed);
}
}
