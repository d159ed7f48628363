// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"
#include "Parameters/LayerParameters.h"

#include "Parameters/Identifiers.h"
#include "Parameters/LayerLinks.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VLog.h"
#include "Parameters/WrapperSupport.h"

// Keeps one LAYER node and its runtime copies in step, with one sample wrapper per SAMPLE child.
// Setters and sample edits write only to the tree; the tree callbacks then refresh the copies,
// insert or retire wrappers and tell the listeners. `setCopy` is the exception and bypasses the
// tree. In the constructor the index comes first because the sample wrappers are built with it,
// and the tree listener comes last so that the set-up writes do not call back into a half-built
// object.
LayerParameters::LayerParameters (const juce::ValueTree& state, int index)
    : layerState (state)
{
    updateIndex (index);
    completeOlderLayer();
    createSampleParameters();
    readAll();
    layerState.addListener (this);
}

LayerParameters::~LayerParameters()
{
    // First, so that no tree change can reach the wrapper while its samples are being deleted.
    layerState.removeListener (this);
    sampleParameters.clear();
    listenerList.clear();
}

void LayerParameters::addListener (Listener* listener)
{
    if (listener != nullptr)
        listenerList.add (listener);
}

void LayerParameters::removeListener (Listener* listener)
{
    listenerList.remove (listener);
}

void LayerParameters::loadState (const juce::ValueTree& newState)
{
    // The listener registration belongs to the `layerState` variable and moves to the new node
    // with this assignment, which also calls `valueTreeRedirected` at once. No second
    // `addListener` is needed.
    layerState = newState;
    completeOlderLayer();
    createSampleParameters();
    readAll();
}

// A node that already has the property keeps its value, and the write leaves no undo step.
void LayerParameters::completeOlderLayer()
{
    // Layers saved before the pitch shift existed get it here, where the wrapper takes the
    // node, and never from a getter: a getter runs on whatever thread reads, and a tree that
    // changed whenever the first read came would give hosts a state other than the one they
    // set.
    if (! layerState.hasProperty (IDs::pitchShift))
        layerState.setProperty (IDs::pitchShift, 0.0, nullptr);
}

// Stops following the tree but deletes nothing: the sample wrappers and the stored copies keep
// their last values for whoever still reads them.
void LayerParameters::detachFromTree()
{
    layerState.removeListener (this);
    listenerList.clear();

    for (auto* sample : sampleParameters)
        sample->detachFromTree();
}

void LayerParameters::retireSample (int position)
{
    // `removeAndReturn` gives up ownership without deleting, and yields null for a position
    // outside the array. The wrapper is detached before it is retired, so it no longer reacts to
    // the tree while a running audio block may still read it.
    if (auto* sample = sampleParameters.removeAndReturn (position))
    {
        sample->detachFromTree();
        retiredSamples.retire (std::unique_ptr<SampleParameters> (sample));
    }
}

void LayerParameters::createSampleParameters()
{
    // Taken from the end, so no remaining wrapper has to shift.
    while (! sampleParameters.isEmpty())
        retireSample (sampleParameters.size() - 1);

    // Counts SAMPLE children only: in a layer with another child first and two samples after it,
    // the samples get positions 0 and 1, not 1 and 2.
    int position = 0;

    for (const auto& child : layerState)
        if (child.hasType (IDs::SAMPLE))
            sampleParameters.add (new SampleParameters (child, position++, layerIndex));

    numSamples.store (position);
}

// Stores the index in the tree as well, unlike `followPosition`. The samples are updated here
// directly because writing an unchanged value sends no property message, and during construction
// the layer is not listening yet.
void LayerParameters::updateIndex (int newIndex)
{
    layerIndex = newIndex;
    layerState.setProperty (IDs::layerIndex, newIndex, nullptr);

    for (auto* sample : sampleParameters)
        sample->setLayerIndex (newIndex);
}

void LayerParameters::updateSampleIndexesFrom (int position)
{
    for (int i = juce::jmax (0, position); i < sampleParameters.size(); ++i)
        sampleParameters.getUnchecked (i)->updateIndex (i);
}

//==============================================================================
void LayerParameters::readAll()
{
    // `layerIndex` is not read here; it comes from `updateIndex`, `followPosition` or a change of
    // the property.
    layerID.store (TreeValues::getInt (layerState, IDs::layerID));
    numSamples.store (WrapperSupport::countChildrenOfType (layerState, IDs::SAMPLE));
    readKeyRange();
    layerGain.store (TreeValues::getFloat (layerState, IDs::layerGain));
    layerPan.store (TreeValues::getFloat (layerState, IDs::layerPan));
    readEnvelopePercentages();
    readPitchShift();
}

void LayerParameters::readKeyRange()
{
    // A layer without these properties covers the whole range from 0 to 127.
    keyStart.store (TreeValues::getFloat (layerState, IDs::keyStart, 0.0f));
    keyEnd.store (TreeValues::getFloat (layerState, IDs::keyEnd, 127.0f));
}

void LayerParameters::readEnvelopePercentages()
{
    // A missing percentage means 100. The same fallbacks stand in `valueTreePropertyChanged`,
    // which also runs when a property is removed, so both places must agree.
    attackPct.store (TreeValues::getFloat (layerState, IDs::attackPct, 100.0f));
    decayPct.store (TreeValues::getFloat (layerState, IDs::decayPct, 100.0f));
    sustainPct.store (TreeValues::getFloat (layerState, IDs::sustainPct, 100.0f));
    releasePct.store (TreeValues::getFloat (layerState, IDs::releasePct, 100.0f));
}

void LayerParameters::readPitchShift()
{
    pitchShift.store (TreeValues::getFloat (layerState, IDs::pitchShift));
}

// Properties of the SAMPLE children arrive here too; like-named ones only refresh the
// layer's own copies, which are always read from the LAYER node.
void LayerParameters::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Either end rereads both.
    if (property == IDs::keyStart || property == IDs::keyEnd)
        readKeyRange();
    else if (property == IDs::layerGain)
        layerGain.store (TreeValues::getFloat (layerState, IDs::layerGain));
    else if (property == IDs::layerPan)
        layerPan.store (TreeValues::getFloat (layerState, IDs::layerPan));
    else if (property == IDs::attackPct)
        attackPct.store (TreeValues::getFloat (layerState, IDs::attackPct, 100.0f));
    else if (property == IDs::decayPct)
        decayPct.store (TreeValues::getFloat (layerState, IDs::decayPct, 100.0f));
    else if (property == IDs::sustainPct)
        sustainPct.store (TreeValues::getFloat (layerState, IDs::sustainPct, 100.0f));
    else if (property == IDs::releasePct)
        releasePct.store (TreeValues::getFloat (layerState, IDs::releasePct, 100.0f));
    else if (property == IDs::layerID)
        layerID.store (TreeValues::getInt (layerState, IDs::layerID));
    else if (property == IDs::layerIndex)
    {
        layerIndex = TreeValues::getInt (layerState, IDs::layerIndex);

        for (auto* sample : sampleParameters)
            sample->setLayerIndex (layerIndex);
    }
    else if (property == IDs::pitchShift)
    {
        VLog::log ("Pitch shifted on layer: " + getLayerName());
        // The copy is refreshed before the call, so a listener that reads it inside
        // `layerPitchShifted` gets the new value.
        readPitchShift();
        listenerList.call ([] (Listener& l) { l.layerPitchShifted(); });
    }
}

void LayerParameters::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Children added deeper in the tree are reported here too; only direct SAMPLE children have a
    // wrapper in this layer.
    if (parent != layerState || ! child.hasType (IDs::SAMPLE))
        return;

    // At its own position, so that wrapper i always wraps SAMPLE i.
    const auto position = WrapperSupport::positionAmongType (layerState, child);
    numSamples.store (WrapperSupport::countChildrenOfType (layerState, IDs::SAMPLE));

    // Later wrappers move up one place: inserting at 1 among three samples turns the old 1 and 2
    // into 2 and 3, hence the renumbering that follows.
    auto* sample = sampleParameters.insert (position, new SampleParameters (child, position, layerIndex));
    updateSampleIndexesFrom (0);
    // Ends the loading state begun in `addSample`, before the listeners hear of the sample.
    loadingNewSample.store (false);

    // The first pair holds positions, which shift with edits; the second holds the stored IDs of
    // layer and sample.
    const std::pair<int, int> indexes { layerIndex, position };
    const std::pair<int, int> ids { getLayerID(), sample->getSampleID() };
    listenerList.call ([&] (Listener& l) { l.sampleAdded (indexes, ids); });
}

void LayerParameters::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    // The child has already left the tree, so `index` is its former place among children of every
    // type.
    if (parent != layerState || ! child.hasType (IDs::SAMPLE))
        return;

    numSamples.store (WrapperSupport::countChildrenOfType (layerState, IDs::SAMPLE));

    // The wrapper of exactly the removed node, wherever it sits.
    auto position = WrapperSupport::countOfTypeBefore (layerState, IDs::SAMPLE, index);

    // Matching by node overrides the counted position. The count remains only as the position to
    // report when no wrapper holds the removed node.
    for (int i = 0; i < sampleParameters.size(); ++i)
        if (sampleParameters.getUnchecked (i)->sampleState == child)
            position = i;

    int sampleID = 0;

    // The node is compared again so that a counted position can never retire another sample's
    // wrapper. Without a match nothing is retired, but the listeners are still called, with sample
    // ID 0.
    if (auto* sample = sampleParameters[position]; sample != nullptr && sample->sampleState == child)
    {
        sampleID = sample->getSampleID();
        retireSample (position);
        updateSampleIndexesFrom (0);
    }

    const std::pair<int, int> indexes { layerIndex, position };
    const std::pair<int, int> ids { getLayerID(), sampleID };
    listenerList.call ([&] (Listener& l) { l.sampleRemoved (indexes, ids); });
}

void LayerParameters::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent != layerState)
        return;

    // Existing wrappers are rearranged, none is rebuilt or retired, and no layer listener is
    // called.
    WrapperSupport::sortToTreeOrder (sampleParameters, layerState, IDs::SAMPLE,
                                     [] (const SampleParameters& s) { return s.sampleState; });

    for (int i = 0; i < sampleParameters.size(); ++i)
        sampleParameters.getUnchecked (i)->sampleIndex = i;
}

// Takes over a new index without writing the `layerIndex` property, so no tree listener is
// triggered by this layer.
void LayerParameters::followPosition (int newIndex) noexcept
{
    layerIndex = newIndex;

    for (auto* sample : sampleParameters)
        sample->setLayerIndex (newIndex);
}

void LayerParameters::valueTreeRedirected (juce::ValueTree&)
{
    // Runs inside the assignment in `loadState`, which rebuilds the wrappers and reads the other
    // copies right afterwards.
    numSamples.store (WrapperSupport::countChildrenOfType (layerState, IDs::SAMPLE));
}

//==============================================================================
void LayerParameters::addSample (const juce::File& file, int rootNote, int keyStartNote, int keyEndNote, int velStart, int velEnd)
{
    if (! layerState.isValid())
        return;

    // The count alone cannot serve as identity: with IDs 0, 1 and 2, removing 1 leaves a count of
    // 2, which the last sample still holds. The ID is settled before the node joins the tree, so
    // `sampleAdded` reports the final one.
    auto sample = createSampleState (getNumSamples(), file, rootNote, keyStartNote, keyEndNote, velStart, velEnd);

    // After a removal the count can name a sample that still exists: identities stay unique.
    sample.setProperty (IDs::sampleID, WrapperSupport::unusedID (layerState, IDs::SAMPLE, IDs::sampleID, getNumSamples()), nullptr);

    // Must precede the append: `appendChild` runs `valueTreeChildAdded` before it returns, and
    // that clears the flag. Set afterwards, it would stay on.
    loadingNewSample.store (true);
    layerState.appendChild (sample, nullptr);
}

void LayerParameters::removeSample (int position)
{
    // A position without a sample gives an invalid child and changes nothing. The wrapper is
    // retired by `valueTreeChildRemoved`.
    if (auto child = WrapperSupport::childOfTypeAt (layerState, IDs::SAMPLE, position); child.isValid())
        layerState.removeChild (child, nullptr);
}

void LayerParameters::removeAllSamples()
{
    // Backwards, so a removal does not shift the children still to be visited. Children of other
    // types stay, and each removed sample is announced separately.
    for (int i = layerState.getNumChildren(); --i >= 0;)
        if (layerState.getChild (i).hasType (IDs::SAMPLE))
            layerState.removeChild (i, nullptr);
}

// Translates a position among the samples into an index among all children, which `moveChild`
// needs; -1 when there is no such sample.
int LayerParameters::childIndexOfSample (int position) const
{
    return layerState.indexOf (WrapperSupport::childOfTypeAt (layerState, IDs::SAMPLE, position));
}

void LayerParameters::moveSampleUp (int position)
{
    if (position <= 0)
        return;

    // The target is the place of the previous sample, not simply one child earlier. With children
    // A, other, B, moving B goes from 2 to 0 and gives B, A, other.
    const auto from = childIndexOfSample (position);
    const auto to = childIndexOfSample (position - 1);

    if (from >= 0 && to >= 0)
        layerState.moveChild (from, to, nullptr);
}

void LayerParameters::moveSampleDown (int position)
{
    const auto from = childIndexOfSample (position);
    const auto to = childIndexOfSample (position + 1);

    // For the last sample `to` is -1, so it stays where it is.
    if (position >= 0 && from >= 0 && to >= 0)
        layerState.moveChild (from, to, nullptr);
}

void LayerParameters::copyAndPasteSampleSettings (int copiedPosition, int pastedPosition)
{
    auto* copied = getSampleParameters (copiedPosition);
    auto* pasted = getSampleParameters (pastedPosition);

    if (copied == nullptr || pasted == nullptr)
        return;

    // Positions are scaled by the ratio of the lengths, and at least 1 avoids a division by zero.
    // From a length of 1000 to one of 500, start 200 becomes 100 and end 999 becomes 499.5, cut to
    // 499. The fades further down are copied unscaled; root note, key range and velocity range are
    // not copied.
    const auto copiedLength = (double) juce::jmax (1, copied->getSampleLength());
    const auto pastedLength = (double) juce::jmax (1, pasted->getSampleLength());
    const auto scale = [&] (int position) { return WrapperSupport::truncateToInt ((double) position / copiedLength * pastedLength); };

    // Both ranges are taken before the first write, so they stay intact even if both positions
    // name the same sample.
    const auto playback = copied->getPlaybackRange();
    const auto loop = copied->getLoopRange();

    // One edit for range repairs: a new start beyond the old end is not "repaired" before
    // the new end has arrived.
    const SampleParameters::EditScope edit (*pasted);

    pasted->setPlaybackStart (scale (playback.getStart()));
    pasted->setPlaybackEnd (scale (playback.getEnd()));
    pasted->setLoopMode (copied->getLoopMode());
    pasted->setLoopStart (scale (loop.getStart()));
    pasted->setLoopEnd (scale (loop.getEnd()));
    pasted->setOneShotOnOff (copied->getOneShotOnOff());
    pasted->setSampleGain (copied->getSampleGain());
    pasted->setSamplePan (copied->getSamplePan());
    pasted->setSampleTune ((float) copied->getSampleTune());
    pasted->setSampleFadein (copied->getSampleFadein());
    pasted->setSampleFadeout (copied->getSampleFadeout());
    pasted->setDecayPct (copied->getDecayPct());
    pasted->setSustainPct (copied->getSustainPct());
    pasted->setReversed (copied->isReversed());
}

//==============================================================================
SampleParameters* LayerParameters::getSampleParameters (int position) const
{
    // Null when the position is out of range.
    return sampleParameters[position];
}

std::vector<SampleParameters*> LayerParameters::getAllSampleParamters() const
{
    // A snapshot of borrowed pointers: the layer keeps ownership, and later additions or removals
    // do not show in it.
    return { sampleParameters.begin(), sampleParameters.end() };
}

juce::String LayerParameters::getLayerName() const
{
    // Read from the tree on each call, not from an atomic copy, so this is for the message thread.
    return TreeValues::getString (layerState, IDs::layerName);
}

juce::StringArray LayerParameters::getSampleNames() const
{
    juce::StringArray names;

    for (auto* sample : sampleParameters)
        names.add (sample->getSampleName());

    return names;
}

void LayerParameters::setKeyRange (juce::Range<int> range)
{
    // Two separate changes, each refreshing the copies, so a reader can meet the new end with the
    // old start. Going from 70-90 to 40-60 passes through start 70 with end 60.
    layerState.setProperty (IDs::keyEnd, range.getEnd(), nullptr);
    layerState.setProperty (IDs::keyStart, range.getStart(), nullptr);
}

juce::Range<int> LayerParameters::getKeyRange() const noexcept
{
    juce::Range<int> range;
    // `setEnd` pulls the start down when the end lies below it, so the result is never reversed:
    // start 70 with end 60 gives an empty range at 60.
    range.setStart (WrapperSupport::truncateToInt (load (keyStart)));
    range.setEnd (WrapperSupport::truncateToInt (load (keyEnd)));
    return range;
}

// These setters neither limit the value nor leave an undo step. The atomic copy follows through
// `valueTreePropertyChanged`, which is not called when the value is unchanged.
void LayerParameters::setLayerGain (float gainDb)      { layerState.setProperty (IDs::layerGain, (double) gainDb, nullptr); }
void LayerParameters::setLayerPan (float pan)          { layerState.setProperty (IDs::layerPan, (double) pan, nullptr); }
void LayerParameters::setPitchShift (float semitones)  { layerState.setProperty (IDs::pitchShift, (double) semitones, nullptr); }
void LayerParameters::setAttackPct (float percent)     { layerState.setProperty (IDs::attackPct, (double) percent, nullptr); }
void LayerParameters::setDecayPct (float percent)      { layerState.setProperty (IDs::decayPct, (double) percent, nullptr); }
void LayerParameters::setSustainPct (float percent)    { layerState.setProperty (IDs::sustainPct, (double) percent, nullptr); }
void LayerParameters::setReleasePct (float percent)    { layerState.setProperty (IDs::releasePct, (double) percent, nullptr); }

// Changes only the copy that readers see, with no tree write and no `layerPitchShifted`. If the
// tree holds -6 dB and -12 is set here, readers get -12 until the gain changes in the tree or
// `readAll` runs. Key Range and unknown settings are ignored.
void LayerParameters::setCopy (int setting, float value) noexcept
{
    switch (setting)
    {
        case lLayerGain:       layerGain.store (value); break;
        case lLayerPan:        layerPan.store (value); break;
        case lLayerAttackPct:  attackPct.store (value); break;
        case lLayerDecayPct:   decayPct.store (value); break;
        case lLayerSustainPct: sustainPct.store (value); break;
        case lLayerReleasePct: releasePct.store (value); break;
        case lLayerPitchShift: pitchShift.store (value); break;
        default: break;
    }
}
