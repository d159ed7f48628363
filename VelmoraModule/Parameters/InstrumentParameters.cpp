// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"
#include "Parameters/InstrumentParameters.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Parameters/WrapperSupport.h"

InstrumentParameters::InstrumentParameters (const juce::ValueTree& state)
    : instrumentState (state),
      instrumentAsyncUpdater (*this, listenerList),
      presetAsyncUpdater (*this, listenerList)
{
    createPresetParameters();
    rememberAnnounced();
    instrumentState.addListener (this);
}

InstrumentParameters::~InstrumentParameters()
{
    instrumentState.removeListener (this);
    instrumentAsyncUpdater.cancelPendingUpdate();
    presetAsyncUpdater.cancelPendingUpdate();
    presetParameters.clear(); // last to first
    listenerList.clear();
}

void InstrumentParameters::addListener (Listener* listener)
{
    if (listener != nullptr)
        listenerList.add (listener);
}

void InstrumentParameters::removeListener (Listener* listener)
{
    listenerList.remove (listener);
}

// The wrapper stops following its tree at once but lives on for a while: an audio block that
// started before the change may still hold it.
void InstrumentParameters::retirePreset (int position)
{
    if (auto* preset = presetParameters.removeAndReturn (position))
    {
        preset->detachFromTree();
        retiredPresets.retire (std::unique_ptr<PresetParameters> (preset));
    }
}

void InstrumentParameters::createPresetParameters()
{
    while (! presetParameters.isEmpty())
        retirePreset (presetParameters.size() - 1);

    int position = 0;

    for (const auto& child : instrumentState)
        if (child.hasType (IDs::PRESET))
            presetParameters.add (new PresetParameters (child, position++));
}

void InstrumentParameters::loadState (const juce::ValueTree& newState)
{
    instrumentState.removeListener (this);
    instrumentState = newState;
    instrumentState.addListener (this);
    createPresetParameters();
    rememberAnnounced();
}

//==============================================================================
PresetParameters* InstrumentParameters::getCurrentPreset() const
{
    return presetParameters[getSelectedPresetIndex()];
}

PresetParameters* InstrumentParameters::getCurrentPresetFromName() const
{
    const auto selectedName = TreeValues::getString (instrumentState, IDs::selectedPreset);

    for (auto* preset : presetParameters)
        if (preset->getPresetName() == selectedName)
            return preset;

    return presetParameters.getFirst();
}

void InstrumentParameters::selectPreset (int index)
{
    VUndoManager::newTransaction ("Select Preset");

    if (index >= 0 && index < getNumPresets())
        instrumentState.setProperty (IDs::selectedPresetIndex, index, VUndoManager::get());
}

int InstrumentParameters::getSelectedPresetIndex() const
{
    return TreeValues::getInt (instrumentState, IDs::selectedPresetIndex);
}

int InstrumentParameters::childIndexOfPreset (const juce::ValueTree& preset) const
{
    return preset.getParent() == instrumentState ? instrumentState.indexOf (preset) : -1;
}

void InstrumentParameters::movePresetUp (const juce::ValueTree& preset)
{
    const auto position = WrapperSupport::positionAmongType (instrumentState, preset);

    if (childIndexOfPreset (preset) < 0 || position <= 0)
        return;

    const auto target = WrapperSupport::childOfTypeAt (instrumentState, IDs::PRESET, position - 1);
    queuedSelectedPreset = position - 1;
    queuedByMove = true;
    instrumentState.moveChild (childIndexOfPreset (preset), childIndexOfPreset (target), nullptr);
}

void InstrumentParameters::movePresetDown (const juce::ValueTree& preset)
{
    const auto position = WrapperSupport::positionAmongType (instrumentState, preset);
    const auto target = WrapperSupport::childOfTypeAt (instrumentState, IDs::PRESET, position + 1);

    if (childIndexOfPreset (preset) < 0 || position < 0 || ! target.isValid())
        return;

    queuedSelectedPreset = position + 1;
    queuedByMove = true;
    instrumentState.moveChild (childIndexOfPreset (preset), childIndexOfPreset (target), nullptr);
}

juce::StringArray InstrumentParameters::getPresetNames() const
{
    juce::StringArray names;

    for (auto* preset : presetParameters)
        names.add (preset->getPresetName());

    return names;
}

std::vector<PresetParameters*> InstrumentParameters::getAllPresets() const
{
    return { presetParameters.begin(), presetParameters.end() };
}

juce::String InstrumentParameters::getInstrumentName() const { return TreeValues::getString (instrumentState, IDs::instrumentName); }
juce::String InstrumentParameters::getCompanyName() const    { return TreeValues::getString (instrumentState, IDs::companyName); }
juce::String InstrumentParameters::getUniqueCode() const     { return TreeValues::getString (instrumentState, IDs::uniqueCode); }
bool InstrumentParameters::areSamplesEncrypted() const       { return TreeValues::getBool (instrumentState, IDs::encryptedSamples); }

void InstrumentParameters::setInstrumentName (const juce::String& name) { instrumentState.setProperty (IDs::instrumentName, name, nullptr); }
void InstrumentParameters::setCompanyName (const juce::String& name)    { instrumentState.setProperty (IDs::companyName, name, nullptr); }
void InstrumentParameters::setUniqueCode (const juce::String& code)     { instrumentState.setProperty (IDs::uniqueCode, code, nullptr); }

juce::String InstrumentParameters::getManufacturerCode() const { return TreeValues::getString (instrumentState, IDs::manufacturerCode); }
void InstrumentParameters::setManufacturerCode (const juce::String& code) { instrumentState.setProperty (IDs::manufacturerCode, code, nullptr); }

juce::String InstrumentParameters::getPluginVersion() const
{
    const auto version = TreeValues::getString (instrumentState, IDs::pluginVersion);
    return version.isNotEmpty() ? version : juce::String (defaultPluginVersion);
}

void InstrumentParameters::setPluginVersion (const juce::String& version) { instrumentState.setProperty (IDs::pluginVersion, version, nullptr); }
void InstrumentParameters::setSamplesEncrypted (bool encrypted)         { instrumentState.setProperty (IDs::encryptedSamples, encrypted, nullptr); }

void InstrumentParameters::addPreset (const juce::String& presetName)
{
    auto preset = createPresetState (presetName);
    preset.appendChild (createLayerState (0, "Default Layer"), nullptr);

    juce::Logger::writeToLog ("InstrumentParameters::addPreset: Adding preset '" + presetName + "' to instrumentState, valid="
                              + (instrumentState.isValid() ? "true" : "false") + " type=" + instrumentState.getType().toString());
    instrumentState.appendChild (preset, nullptr);
    juce::Logger::writeToLog ("InstrumentParameters::addPreset: After addChild, numPresets=" + juce::String (getNumPresets()));
}

void InstrumentParameters::addPreset()
{
    addPreset ("Preset " + juce::String (getNumPresets() + 1));
}

void InstrumentParameters::removeCurrentPreset()
{
    if (getNumPresets() < 2)
        return;

    if (auto* current = getCurrentPreset())
        instrumentState.removeChild (current->presetState, nullptr);
}

//==============================================================================
void InstrumentParameters::announceSelection()
{
    if (announcementsHeld)
        return;

    for (auto* preset : presetParameters)
        preset->removeAllListeners();

    // The preset about to be played reads as its tree says: a plug-in's audio side may have
    // set a copy of it ahead of a tree write that went to the preset selected after it.
    if (auto* current = getCurrentPreset())
        current->refreshCopies();

    rememberAnnounced();
    const auto index = getSelectedPresetIndex();
    listenerList.call ([index] (Listener& l) { l.presetSelected (index); });
}

void InstrumentParameters::rememberAnnounced()
{
    auto* current = getCurrentPreset();
    lastAnnounced = current != nullptr ? current->presetState : juce::ValueTree();
    lastAnnouncedIndex = getSelectedPresetIndex();
}

void InstrumentParameters::keepSelection (int index, bool announce)
{
    if (index != getSelectedPresetIndex())
    {
        const juce::ScopedValueSetter<bool> hold (announcementsHeld, ! announce);
        instrumentState.setProperty (IDs::selectedPresetIndex, index, nullptr);
        return;
    }

    auto* current = getCurrentPreset();

    if (announce && current != nullptr && (current->presetState != lastAnnounced || index != lastAnnouncedIndex))
        announceSelection();
}

void InstrumentParameters::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (IDs::INSTRUMENT) && property == IDs::selectedPresetIndex)
        announceSelection();
    else if (tree.hasType (IDs::PRESET) && property == IDs::presetName)
        listenerList.call ([] (Listener& l) { l.presetNameChanged(); });
}

void InstrumentParameters::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != instrumentState || ! child.hasType (IDs::PRESET))
        return;

    // At its own position, so that wrapper i always wraps PRESET i.
    const auto position = WrapperSupport::positionAmongType (instrumentState, child);
    presetParameters.insert (position, new PresetParameters (child, position));

    for (int i = position + 1; i < presetParameters.size(); ++i)
        presetParameters.getUnchecked (i)->updateIndex (i);

    // The selected index stays; when it now names the inserted preset or another one than
    // the listeners follow, that one is announced.
    keepSelection (getSelectedPresetIndex());

    listenerList.call ([position] (Listener& l) { l.presetAdded (position); });
}

void InstrumentParameters::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (parent != instrumentState || ! child.hasType (IDs::PRESET))
        return;

    // The wrapper of exactly the removed node, wherever it sits.
    auto position = WrapperSupport::countOfTypeBefore (instrumentState, IDs::PRESET, index);

    for (int i = 0; i < presetParameters.size(); ++i)
        if (presetParameters.getUnchecked (i)->presetState == child)
            position = i;

    if (auto* preset = presetParameters[position]; preset != nullptr && preset->presetState == child)
        retirePreset (position);

    for (int i = 0; i < presetParameters.size(); ++i)
        presetParameters.getUnchecked (i)->updateIndex (i);

    // The selected index stays unless it no longer names a preset: then the last one is
    // selected. The fix is written without undo (an undoable write made while a removal is
    // being undone or redone would be dropped, leaving the index naming no preset), and the
    // preset now at the index is announced when the listeners follow another one.
    const auto count = getNumPresets();
    const auto selected = getSelectedPresetIndex();

    if (count > 0)
        keepSelection (selected >= count ? count - 1 : selected);

    listenerList.call ([position] (Listener& l) { l.presetRemoved (position); });
}

void InstrumentParameters::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent != instrumentState)
        return;

    const auto* selectedWrapper = getCurrentPreset();

    WrapperSupport::sortToTreeOrder (presetParameters, instrumentState, IDs::PRESET,
                                     [] (const PresetParameters& p) { return p.presetState; });

    for (int i = 0; i < presetParameters.size(); ++i)
        presetParameters.getUnchecked (i)->presetIndex = i;

    // The selection follows its preset at once but quietly: the move is announced later,
    // and then the moved preset (or, after a move from elsewhere, the same one) is selected.
    const auto newPosition = presetParameters.indexOf (selectedWrapper);

    if (newPosition >= 0)
        keepSelection (newPosition, false);

    if (! std::exchange (queuedByMove, false) && newPosition >= 0)
        queuedSelectedPreset = newPosition;

    presetAsyncUpdater.triggerAsyncUpdate();
}

void InstrumentParameters::valueTreeRedirected (juce::ValueTree&)
{
    instrumentState.addListener (this);
    instrumentAsyncUpdater.triggerAsyncUpdate();
}

//==============================================================================
void InstrumentParameters::InstrumentAsyncUpdater::handleAsyncUpdate()
{
    // The wrappers still wrap the old tree's presets: rebuild before anyone asks for them.
    owner.createPresetParameters();
    owner.rememberAnnounced();
    listeners.call ([] (Listener& l) { l.newInstrumentLoaded(); });
}

void InstrumentParameters::PresetAsyncUpdater::handleAsyncUpdate()
{
    listeners.call ([] (Listener& l) { l.presetOrderChanged(); });

    const auto queued = owner.queuedSelectedPreset;
    const auto before = owner.getSelectedPresetIndex();
    owner.selectPreset (queued);

    // Selecting the index it already has changes nothing in the tree, but the preset there
    // may be another one than the listeners follow.
    if (owner.getSelectedPresetIndex() == before)
        owner.keepSelection (before);
}
