// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Canvas/TestModePreset.h"

#include "Parameters/Identifiers.h"

namespace
{
    /** A value stored as the double nearest to the single-precision constant (0.1f, not 0.1). */
    juce::var single (float value) { return (double) value; }
}

const std::vector<TestModePreset::Setting>& TestModePreset::getSettings()
{
    static const std::vector<Setting> settings {
        { IDs::attack, single (0.1f) },             { IDs::decay, single (0.2f) },            { IDs::sustain, single (0.7f) },
        { IDs::release, single (0.3f) },            { IDs::lfoRate, single (2.0f) },          { IDs::lfoDepth, single (0.5f) },
        { IDs::lfoRouting, 0 },                     { IDs::filterCutoff, single (1000.0f) },  { IDs::filterSlope, 1 },
        { IDs::drive, single (0.3f) },              { IDs::driveOnOff, true },                { IDs::eqLowFc, single (200.0f) },
        { IDs::eqLowGain, single (0.0f) },          { IDs::eqLowQ, single (0.7f) },           { IDs::eqMidFc, single (1000.0f) },
        { IDs::eqMidGain, single (0.0f) },          { IDs::eqMidQ, single (0.7f) },           { IDs::eqHighFc, single (5000.0f) },
        { IDs::eqHighGain, single (0.0f) },         { IDs::eqHighQ, single (0.7f) },          { IDs::visualEQEnabled, true },
        { IDs::distInputGain, single (0.0f) },      { IDs::distOutputGain, single (0.0f) },   { IDs::distFilterFrequency, single (1000.0f) },
        { IDs::distFilterGain, single (0.0f) },     { IDs::gain, single (0.0f) },             { IDs::limiterOnOff, true },
        { IDs::compressorThreshold, single (-20.0f) }, { IDs::compressorRatio, single (6.0f) }, { IDs::compressorKnee, single (2.0f) },
        { IDs::compressorAttack, single (0.003f) }, { IDs::compressorRelease, single (0.1f) }, { IDs::compressorMakeup, single (0.0f) },
        { IDs::compressorMix, single (50.0f) },     { IDs::chorusMix, single (50.0f) },       { IDs::chorusRate, single (1.5f) },
        { IDs::chorusDepth, single (0.5f) },        { IDs::phaserMix, single (30.0f) },       { IDs::phaserRate, single (2.0f) },
        { IDs::phaserDepth, single (0.7f) },        { IDs::phaserFeedback, single (0.3f) },   { IDs::phaserCenterFreq, single (1000.0f) },
        { IDs::delayMix, single (25.0f) },          { IDs::delayTimeMSec, single (250.0f) },  { IDs::delayFeedbackPct, single (30.0f) },
        { IDs::reverbMix, single (40.0f) },         { IDs::reverbSize, single (0.5f) },       { IDs::reverbDamping, single (0.7f) },
        { IDs::convReverbIR, 0 },                   { IDs::convReverbMix, single (20.0f) },   { IDs::synthMode, true },
        { IDs::numVoices, 16 },                     { IDs::glideTime, single (0.1f) },        { IDs::pitchBendRange, 12 },
    };

    return settings;
}

void TestModePreset::apply (juce::ValueTree target)
{
    if (! target.isValid())
        return;

    if (preset.isValid() && preset != target)
        restore();

    if (! preset.isValid())
    {
        preset = target;
        before.clear();

        for (const auto& setting : getSettings())
            before.emplace_back (setting.property, target.hasProperty (setting.property)
                                                       ? std::optional<juce::var> (target[setting.property])
                                                       : std::nullopt);
    }

    for (const auto& setting : getSettings())
        preset.setProperty (setting.property, setting.value, nullptr);
}

void TestModePreset::restore()
{
    if (! preset.isValid())
        return;

    auto target = std::exchange (preset, {});

    for (const auto& [property, value] : before)
    {
        if (value.has_value())
            target.setProperty (property, *value, nullptr);
        else
            target.removeProperty (property, nullptr);
    }

    before.clear();
}
