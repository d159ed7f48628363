// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Canvas/TestModePreset.h"
#include "canvas/Canvas/TrialEditUndo.h"

#include "Parameters/Identifiers.h"

#include <algorithm>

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

// Only the listeners are taken off here. The trial values stay in the nodes unless restore() ran
// before.
TestModePreset::~TestModePreset()
{
    stopListening();
}

// Applying to the same preset again skips the hand-back and just rewrites the settings, while the
// values recorded first are kept.
void TestModePreset::apply (juce::ValueTree target)
{
    if (! target.isValid())
        return;

    // Another preset was tried before (the current one changed while testing): its values go
    // back first, the trial clicks stay recorded.
    if (preset.isValid() && preset != target)
    {
        // The node is still listened to, so without this flag the hand-back would reach
        // valueTreePropertyChanged() as if it were an edit from elsewhere.
        const juce::ScopedValueSetter<bool> ownWrite (writing, true);
        std::vector<Trial> others;

        for (auto& trial : trials)
        {
            // A value of the old preset that no longer matches what was written has been changed
            // since. It matches neither branch, so it stays in the node and its record is dropped.
            if (trial.node == preset && holdsTrialValue (trial.node, trial))
                giveBack (trial.node, trial);
            else if (trial.node != preset)
                others.push_back (std::move (trial));
        }

        trials = std::move (others);
    }

    preset = target;

    for (const auto& setting : getSettings())
        write (target, setting.property, setting.value);
}

// Every trial value goes through here, so that what it replaces is recorded before the write.
// There is one record for each pair of node and property.
void TestModePreset::write (juce::ValueTree node, const juce::Identifier& property, const juce::var& value)
{
    if (! node.isValid())
        return;

    const auto recorded = std::find_if (trials.begin(), trials.end(), [&] (const Trial& t)
                                        {
                                            return t.node == node && t.property == property;
                                        });

    if (recorded == trials.end())
    {
        // An absent property is recorded as nullopt, not as an empty value, so that giveBack() can
        // remove it again instead of leaving it behind.
        trials.push_back ({ node, property,
                            node.hasProperty (property) ? std::optional<juce::var> (node[property]) : std::nullopt, value });
    }
    else
    {
        // `before` is left alone on a repeated write. If attack was 0.5 and the trials write 0.1
        // and then 0.2, 0.5 is still what goes back, and 0.2 is what the node must hold for that.
        recorded->written = value;
        recorded->awaitingEdit = true;
    }

    listenTo (node);
    // Set after listenTo() and before the property changes, because the listener is called
    // synchronously from within setProperty().
    const juce::ScopedValueSetter<bool> ownWrite (writing, true);
    node.setProperty (property, value, nullptr);
}

// The condition for every hand-back: a value that differs from the one last written belongs to
// someone else and is not overwritten.
bool TestModePreset::holdsTrialValue (const juce::ValueTree& node, const Trial& trial)
{
    // Numbers count as held when they are the same number, whichever type a row stored it as.
    return TrialEditUndo::holds (node, trial.property, trial.written);
}

// Writes without undo, so trying and giving back leave no steps in the history. The caller checks
// holdsTrialValue() first.
void TestModePreset::giveBack (juce::ValueTree node, const Trial& trial)
{
    if (trial.before.has_value())
        node.setProperty (trial.property, *trial.before, nullptr);
    else
        node.removeProperty (trial.property, nullptr);
}

// Ends the trial. Listening stops and the records are moved out before the first value goes back,
// so these writes need no `writing` flag and a second call finds nothing to do.
void TestModePreset::restore()
{
    stopListening();
    const auto record = std::exchange (trials, {});
    preset = {};

    for (const auto& trial : record)
        if (holdsTrialValue (trial.node, trial))
            giveBack (trial.node, trial);
}

void TestModePreset::listenTo (const juce::ValueTree& node)
{
    // ValueTrees compare equal when they refer to the same node, so a node written many times is
    // registered once.
    if (std::find (listened.begin(), listened.end(), node) != listened.end())
        return;

    listened.push_back (node);
    // Listeners belong to the ValueTree object and not to the node it refers to. The stored one is
    // registered, as the caller's may be gone soon, and stopListening() has to use the same
    // object.
    listened.back().addListener (this);
}

void TestModePreset::stopListening()
{
    for (auto& node : listened)
        node.removeListener (this);

    listened.clear();
}

// Hands the first outside change of a trial property after a write to TrialEditUndo. Later changes
// pass unnoticed until write() sets `awaitingEdit` again.
void TestModePreset::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (writing)
        return;

    for (auto& trial : trials)
    {
        if (trial.awaitingEdit && trial.property == property && trial.node == tree)
        {
            // Cleared before the call, so a change made to this property during followEdit() does
            // not enter here again for this trial.
            trial.awaitingEdit = false;
            TrialEditUndo::followEdit (tree, property, trial.written, trial.before);
            return;
        }
    }
}

// Puts the values from before the trial into a copy of the tree, while the live tree keeps its
// trial values. The copy must have the same child order as the live tree, because nodes are
// matched by index.
void TestModePreset::restoreInCopy (const juce::ValueTree& liveRoot, juce::ValueTree& copyRoot) const
{
    for (const auto& trial : trials)
    {
        // Checked on the live node: a value changed since the trial stays in the copy as it is.
        if (! holdsTrialValue (trial.node, trial))
            continue;

        // The same node in the copy: the same child indices from the root down.
        std::vector<int> path;
        auto node = trial.node;

        // Climbs from the node, so the indices come out deepest first. Child 2 of the root's child
        // 0 gives {2, 0}, which is walked backwards below. The root itself gives an empty path and
        // maps to `copyRoot`.
        while (node.isValid() && node != liveRoot)
        {
            auto parent = node.getParent();
            path.push_back (parent.indexOf (node));
            node = parent;
        }

        // The climb ran out of parents without meeting `liveRoot`, so the node is outside this
        // tree and has no counterpart in the copy.
        if (node != liveRoot)
            continue;

        auto inCopy = copyRoot;

        for (auto index = path.rbegin(); index != path.rend() && inCopy.isValid(); ++index)
            inCopy = inCopy.getChild (*index);

        // An index that does not exist in the copy gives an invalid tree. The type check also
        // skips a node of another type found at the same place.
        if (inCopy.isValid() && inCopy.getType() == trial.node.getType())
            giveBack (inCopy, trial);
    }
}
