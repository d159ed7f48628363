// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"
#include "EffectsProcessor.h"

#include "DSP/EffectTail.h"
#include "Parameters/EffectParamsSnapshot.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

#include <algorithm>

// `state` is declared before `instrumentParameters`, so the wrapper is built over a tree that
// already exists. Following the preset here means the audio thread's pointer is set before the
// first `prepareEffects`.
EffectsProcessor::EffectsProcessor (const juce::ValueTree& instrumentState)
    : state (instrumentState),
      instrumentParameters (state)
{
    instrumentParameters.addListener (this);
    followCurrentPreset();
}

EffectsProcessor::~EffectsProcessor()
{
    instrumentParameters.removeListener (this);

    // `followCurrentPreset` registers with each preset that becomes current and doesn't unregister
    // from the one before, so every preset has to be visited here.
    for (auto* preset : instrumentParameters.getAllPresets())
        preset->removeListener (this);
}

//==============================================================================
void EffectsProcessor::prepareEffects (double sampleRate, int samplesPerBlock, int numInChannels, int numOutChannels)
{
    // Stored even when the rate is unusable: `processBlock` tests this stored rate, so after a
    // call with 0 it returns early instead of running unprepared stages.
    audioSettings = { sampleRate, samplesPerBlock, numInChannels, numOutChannels };

    // Without a rate the stages cannot be prepared; blocks then pass through untouched.
    if (! (sampleRate > 0.0))
        return;

    FXChain.get<SaturationPos>().functionToUse = StereoChain::softClip;

    juce::dsp::ProcessSpec spec;
    spec.sampleRate = sampleRate;
    spec.maximumBlockSize = (juce::uint32) std::max (1, samplesPerBlock);
    // At least two channels, so a mono setup (1 in, 1 out) still prepares a stereo chain.
    // `processBlock` repeats this maximum when it limits the channels it passes on.
    spec.numChannels = (juce::uint32) std::max ({ 2, numInChannels, numOutChannels });

    // The convolution reverb builds the current preset's response while it is prepared.
    const auto settings = EffectParamsSnapshot::make (instrumentParameters.getCurrentPreset());
    FXChain.get<ConvReverbPos>().setParameters ({ settings.convReverbIR, std::clamp (settings.convReverbMix, 0.0f, 100.0f) });

    FXChain.reset();
    FXChain.prepare (spec);

    // Only the gain stage stays active, at 0 dB, so the chain changes nothing until the next
    // block's update applies the preset.
    for (int position = 0; position < NumChainPositions; ++position)
        FXChain.setBypassed (position, position != GainPos);

    FXChain.get<GainPos>().setGainDecibels (0.0f);

    chainUpdater.prepare (sampleRate);
    postChainModulation.prepare (sampleRate);
    visualEQProcessor.prepare (sampleRate, std::max (1, samplesPerBlock));
    effectGate.prepare (sampleRate);

    followCurrentPreset();

    // Tested after `followCurrentPreset`, which may just have changed the pointer. Without a
    // preset there is nothing to load, and a later selection raises the flag itself.
    if (getPresetParameters() != nullptr)
        forceUpdateParameters = true;
}

void EffectsProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    // Flushes denormal floats to zero for the rest of the block, as decaying tails would otherwise
    // slow the arithmetic down.
    const juce::ScopedNoDenormals noDenormals;
    auto* preset = getPresetParameters();

    if (preset == nullptr || ! (audioSettings.sampleRate > 0.0))
        return;

    // Runs ahead of the silence gate, so preset changes, a pending forced update and the cutoff
    // ramp still advance in blocks the gate then skips.
    updateParameters (audioSettings, EffectParamsSnapshot::make (preset));

    // Counted once for the whole block, before any piece is processed: 511 for 512 samples, and
    // nothing extra for a single sample.
    if (numSamples > 1)
        chainUpdater.advanceCutoffRamp (numSamples - 1);

    // The stages are sized for the prepared block and channel count: a longer block runs in
    // prepared-size pieces, and channels beyond the prepared ones are left alone.
    const auto maxBlock = std::max (1, audioSettings.samplesPerBlock);
    // Prepared for 2 in and 2 out, a 6-channel buffer sends 2 channels through the chain, and a
    // mono buffer sends 1.
    const auto chainChannels = std::min (numChannels, std::max ({ 2, audioSettings.numInputChannels,
                                                                  audioSettings.numOutputChannels }));

    // Silence coming in and nothing left sounding in the effects: the block passes as it is.
    if (! effectGate.shouldProcess (buffer, numChannels, SilenceGate::quietGapOf (FXChain)))
        return;

    // Only a view of the buffer's samples, so the replacing context below writes straight into the
    // buffer without a copy.
    auto whole = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) chainChannels);

    // With 1200 samples and a prepared size of 512, the pieces start at 0, 512 and 1024 and hold
    // 512, 512 and 176 samples.
    for (int start = 0; start < numSamples; start += maxBlock)
    {
        auto part = whole.getSubBlock ((size_t) start, (size_t) std::min (maxBlock, numSamples - start));
        FXChain.process (juce::dsp::ProcessContextReplacing<float> (part));
    }

    // Gets the whole buffer in one call, unlike the chain and the EQ, with a second snapshot that
    // can already hold values changed since the first.
    processPhaseOneModulation (buffer, EffectParamsSnapshot::make (preset));

    if (numSamples <= maxBlock)
    {
        visualEQProcessor.processBlock (buffer);
    }
    else
    {
        for (int start = 0; start < numSamples; start += maxBlock)
        {
            // Refers to the buffer's samples: up to 32 channel pointers live inside the object.
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), numChannels, start,
                                           std::min (maxBlock, numSamples - start));
            visualEQProcessor.processBlock (part);
        }
    }

    // Has to come last, so the gate is shown the block as it leaves the final stage. It pairs with
    // `shouldProcess` above and is reached only when the effects ran.
    effectGate.processed (buffer, numChannels);
}

void EffectsProcessor::updateParameters (const AudioSettings& settings, const EffectParams& effectParams) noexcept
{
    auto expected = true;
    // Takes the request and clears it in one atomic step. A request raised after this point stays
    // set for the next block, where a separate read and write could lose it.
    const auto forceUpdate = forceUpdateParameters.compare_exchange_strong (expected, false);

    chainUpdater.update (FXChain, effectParams, settings.sampleRate, getTempoBpm(), forceUpdate);

    // Two switches must both be on: the preset's own value and the one the watcher keeps from the
    // settings child.
    if (auto* preset = getPresetParameters())
        visualEQProcessor.setEnabled (preset->getVisualEQEnabled() && visualEQStateEnabled.load());
}

void EffectsProcessor::processPhaseOneModulation (juce::AudioBuffer<float>& buffer, const EffectParams& effectParams) noexcept
{
    postChainModulation.process (buffer, effectParams);
}

EffectParams EffectsProcessor::getEffectParams() const noexcept
{
    return EffectParamsSnapshot::make (getPresetParameters());
}

void EffectsProcessor::setTempoBpm (double bpm) noexcept
{
    // NaN fails the comparison too and becomes 120. Relaxed order is enough because no other data
    // is published along with the tempo.
    currentTempoBpm.store (bpm > 0.0 ? bpm : 120.0, std::memory_order_relaxed);
}

double EffectsProcessor::getTailLengthSeconds() const noexcept
{
    // One snapshot serves both the tail times and the choice of convolution response, so the two
    // belong to the same settings.
    const auto p = getEffectParams();
    return EffectTail::chainSeconds (p, getTempoBpm(), FXChain.get<ConvReverbPos>().getResponseSeconds (p.convReverbIR));
}

void EffectsProcessor::applyPresetValue (PresetParameters::CopyTarget target, float value) noexcept
{
    if (auto* preset = getPresetParameters(); preset != nullptr && target.index >= 0)
        preset->setCopy (target.index, value);
}

//==============================================================================
void EffectsProcessor::loadFXPreset (const juce::File& file, Velmora::Platform::Reading reading)
{
    auto* preset = instrumentParameters.getCurrentPreset();

    if (preset == nullptr)
        return;

    const auto fxPreset = FXPresetFile::read (file, reading);

    if (! fxPreset.isValid())
        return;

    // Opened only once the file has proved valid, so a rejected file leaves no empty step in the
    // undo history.
    VUndoManager::newTransaction ("Load FX Preset");
    FXPresetFile::apply (fxPreset, preset->getPresetState(), VUndoManager::get());
}

//==============================================================================
void EffectsProcessor::newInstrumentLoaded()
{
    forceUpdateParameters = true;
    followCurrentPreset();
}

// The index is ignored, since `followCurrentPreset` asks the wrapper which preset is current.
void EffectsProcessor::presetSelected (int)
{
    forceUpdateParameters = true;
    followCurrentPreset();
}

// The current preset stays the same wrapper through these; only where it sits may change.
void EffectsProcessor::presetAdded (int)     { followCurrentPreset(); }
void EffectsProcessor::presetRemoved (int)   { followCurrentPreset(); }
void EffectsProcessor::presetOrderChanged()  { followCurrentPreset(); }

void EffectsProcessor::followCurrentPreset()
{
    auto* preset = instrumentParameters.getCurrentPreset();

    // The switch first, so a block that already sees the new preset never pairs it with the
    // old preset's switch for longer than the moment between the two stores.
    visualEQSwitchWatcher.watch (preset != nullptr ? preset->getPresetState() : juce::ValueTree());
    // Pairs with the acquire load in `getPresetParameters`: a block that sees this pointer also
    // sees everything written before it.
    currentPreset.store (preset, std::memory_order_release);

    if (preset != nullptr)
        preset->addListener (this);
}

//==============================================================================
void EffectsProcessor::VisualEQSwitchWatcher::watch (const juce::ValueTree& presetState)
{
    // Compares which tree is referred to, not its contents. The listener comes off before the
    // assignment, because assigning to a ValueTree that has listeners calls `valueTreeRedirected`.
    if (presetState != watched)
    {
        watched.removeListener (this);
        watched = presetState;
        watched.addListener (this);
    }

    refresh();
}

void EffectsProcessor::VisualEQSwitchWatcher::refresh()
{
    // An invalid tree has no children, so having no current preset also gives "on".
    const auto settings = watched.getChildWithName (IDs::visualEQState);
    isOn.store (! settings.isValid() || TreeValues::getBool (settings, IDs::enabled, true));
}

void EffectsProcessor::VisualEQSwitchWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Callbacks arrive for the whole subtree; the parent test ignores a tree of the same type
    // nested deeper.
    if (property == IDs::enabled && tree.hasType (IDs::visualEQState) && tree.getParent() == watched)
        refresh();
}

void EffectsProcessor::VisualEQSwitchWatcher::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == watched && child.hasType (IDs::visualEQState))
        refresh();
}

void EffectsProcessor::VisualEQSwitchWatcher::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == watched && child.hasType (IDs::visualEQState))
        refresh();
}

void EffectsProcessor::VisualEQSwitchWatcher::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // `getChildWithName` returns the first match, so with two settings children a reorder can
    // change which one counts.
    if (parent == watched)
        refresh();
}

void EffectsProcessor::VisualEQSwitchWatcher::valueTreeRedirected (juce::ValueTree&)
{
    refresh();
}
