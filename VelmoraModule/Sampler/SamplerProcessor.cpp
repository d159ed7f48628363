// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/SamplerProcessor.h"

#include "DSP/EffectTail.h"

#include "Parameters/EffectParamsSnapshot.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/Identifiers.h"
#include "Parameters/VLog.h"
#include "Midi/BoundedMidiCopy.h"
#include "Synth/VelmoraSynthVoice.h"


namespace
{
    /** The copy of the host's MIDI the arpeggiator rewrites: the block's events (bounded like
        every copy on the audio thread) and room for the notes the arpeggiator adds. */
    constexpr int arpeggiatorNoteBytes = 2048;
    constexpr int arpeggiatorMidiBytes = Velmora::Midi::reservedCopyBytes + arpeggiatorNoteBytes;

    constexpr double masterGainRampSeconds = 0.09;

    template <typename Flag>
    bool consume (Flag& flag) noexcept
    {
        bool expected = true;
        return flag.compare_exchange_strong (expected, false);
    }
}

//==============================================================================
SamplerProcessor::SamplerProcessor (const juce::ValueTree& instrumentState, Dadaduzo::Reader* reader)
    : state (instrumentState),
      instrumentParameters (instrumentState),
      m_dadaduzoReader (reader)
{
    formatManager.registerBasicFormats();
    arpeggiatorMidi.ensureSize (arpeggiatorMidiBytes);
    arpeggiatorTail.ensureSize (256);

    if (instrumentParameters.getNumPresets() == 0)
        instrumentParameters.addPreset ("Default");

    publishPreset();
    reloadSamples();
    instrumentParameters.addListener (this);
    registerWithCurrentPreset();
    applyArpeggiatorSettings();
    startTimer (busyIntervalMs);
}

SamplerProcessor::~SamplerProcessor()
{
    stopTimer();
    instrumentParameters.removeListener (this);

    for (auto* preset : instrumentParameters.getAllPresets())
    {
        preset->removeListener (this);

        for (auto* layer : preset->getAllLayerParameters())
        {
            layer->removeListener (this);

            for (auto* sample : layer->getAllSampleParamters())
                sample->removeListener (this);
        }
    }

    samplerSynth.clearSounds();
    samplerSynth.clearVoices();
    retiredSounds.clear();
}

//==============================================================================
void SamplerProcessor::prepareSampler (double sampleRate, int samplesPerBlock, int numInChannels, int numOutChannels)
{
    audioSettings = { sampleRate, samplesPerBlock, numInChannels, numOutChannels };

    samplerSynth.setCurrentPlaybackSampleRate (sampleRate);
    arpeggiator.prepare (sampleRate, samplesPerBlock);
    arpeggiatorMidi.ensureSize (arpeggiatorMidiBytes);

    updateNumVoices();
    updateVoices();

    auto& masterGain = FXChain.get<GainPos>();
    masterGain.setRampDurationSeconds (masterGainRampSeconds);
    FXChain.setBypassed<LimiterPos> (false);

    // The convolution reverb builds the current preset's response while it is prepared.
    const auto settings = makeEffectParams (instrumentParameters.getCurrentPreset());
    FXChain.get<ConvReverbPos>().setParameters ({ settings.convReverbIR, settings.convReverbMix });

    // The chain is prepared for the output channels. Its stages keep state for one or two
    // channels and a framework stage indexes per-channel state by the channel it processes:
    // it gets at least one and at most two, and processes no more than it was prepared for.
    chainChannels = juce::jlimit (1, 2, numOutChannels);
    FXChain.reset();
    FXChain.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), (juce::uint32) chainChannels });

    // No drive sounds before the first update decides.
    FXChain.setBypassed<DrivePos> (true);
    FXChain.setBypassed<SaturationPos> (true);
    FXChain.setBypassed<DriveOutPos> (true);

    // The master gain starts at its value instead of ramping up from silence.
    masterGain.setGainDecibels (makeEffectParams (instrumentParameters.getCurrentPreset()).masterGain);
    masterGain.reset();

    postChain.prepare (sampleRate);
    chainUpdater.prepare (sampleRate);
    effectGate.prepare (sampleRate);

    // The synth voices' envelopes count at the new rate once they are given their times again.
    lastSynthEnvelope = { -1.0f, -1.0f, -1.0f, -1.0f };
    forceUpdateParameters = true;

    // The sounds' settings are derived on the message thread only; a host prepares us on its
    // own thread, and then the timer publishes them.
    // What the preparation leaves for the timer is taken at the busy pace.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        publishSoundSettings();
        wakeTimer();
    }
    else
    {
        soundSettingsRetryPending.store (true);
        timerWaker.triggerAsyncUpdate();
    }
}

//==============================================================================
void SamplerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (numChannels == 0)
        return;

    currentlyProcessing.store (true);
    const juce::ScopedNoDenormals noDenormals;

    // Read once per block. A wrapper the message thread drops stays alive for a while after
    // (the instrument wrapper retires it), so this block may finish with it.
    const auto* preset = audioPreset.load();

    const int channelsToClear = audioSettings.numOutputChannels > 0 ? juce::jmin (numChannels, audioSettings.numOutputChannels)
                                                                      : numChannels;
    for (int ch = 0; ch < channelsToClear; ++ch)
        buffer.clear (ch, 0, numSamples);

    juce::MidiBuffer* notes = &midi;

    if (preset != nullptr && audioSettings.sampleRate > 0.0)
    {
        updateParameters (makeEffectParams (preset), *preset);
        chainUpdater.advanceCutoffRamp (numSamples - 1);
        notes = &runArpeggiator (midi, *preset, numSamples);
    }

    samplerSynth.renderNextBlock (buffer, *notes, 0, numSamples);

    // Silence from the voices and nothing left sounding in the effects: their work is skipped.
    const auto effectChannels = juce::jmin (2, numChannels);

    if (audioSettings.sampleRate > 0.0 && effectGate.shouldProcess (buffer, effectChannels, SilenceGate::quietGapOf (FXChain)))
    {
        processChain (buffer);
        postChain.process (buffer, makeEffectParams (preset));
        effectGate.processed (buffer, effectChannels);
        soundedSinceLastTick.store (true, std::memory_order_relaxed);
    }
    else if (! midi.isEmpty())
    {
        soundedSinceLastTick.store (true, std::memory_order_relaxed);
    }

    currentlyProcessing.store (false);
}

juce::MidiBuffer& SamplerProcessor::runArpeggiator (juce::MidiBuffer& midi, const PresetParameters& preset, int numSamples) noexcept
{
    if (preset.getArpEnabled())
    {
        // A copy with room reserved in prepare: the arpeggiator adds its notes to it.
        copyBlockMidi (midi);
        arpeggiator.processMidi (arpeggiatorMidi, numSamples);
        arpeggiatorWasRunning = true;
        return arpeggiatorMidi;
    }

    if (! std::exchange (arpeggiatorWasRunning, false))
        return midi;

    // Switched off: forget the held keys and run it once more on nothing, so the note it was
    // sounding gets its note-off, then add that to the block's own events.
    arpeggiator.reset();
    arpeggiatorTail.clear();
    arpeggiator.processMidi (arpeggiatorTail, numSamples);

    copyBlockMidi (midi);
    arpeggiatorMidi.addEvents (arpeggiatorTail, 0, -1, 0);
    return arpeggiatorMidi;
}

void SamplerProcessor::copyBlockMidi (const juce::MidiBuffer& midi) noexcept
{
    arpeggiatorMidi.data.clearQuick();

    if (const auto dropped = Velmora::Midi::appendEventsWithin (midi, arpeggiatorMidi, Velmora::Midi::reservedCopyBytes); dropped > 0)
        droppedMidiEvents.fetch_add (dropped, std::memory_order_relaxed);
}

int SamplerProcessor::getNumDroppedMidiEvents() const noexcept
{
    return droppedMidiEvents.load (std::memory_order_relaxed) + arpeggiator.getNumDroppedEvents();
}

void SamplerProcessor::processChain (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> whole (buffer);
    auto block = whole.getSubsetChannelBlock (0, (size_t) juce::jmin (chainChannels, buffer.getNumChannels()));
    const auto maxBlock = (size_t) juce::jmax (1, audioSettings.samplesPerBlock);

    // The stages were prepared for blocks of up to samplesPerBlock.
    for (size_t start = 0; start < block.getNumSamples(); start += maxBlock)
    {
        auto part = block.getSubBlock (start, juce::jmin (maxBlock, block.getNumSamples() - start));
        FXChain.process (juce::dsp::ProcessContextReplacing<float> (part));
    }
}

void SamplerProcessor::updateParameters (const EffectParams& effectParams, const PresetParameters& preset)
{
    {
        // Sounds and voices are swapped under this lock on the message thread.
        const juce::ScopedLock sl (samplerSynth.getLock());

        if (consume (updateSampleParameters) && updateSampleSettings())
            lastSoundEnvelope = { -1.0f, -1.0f, -1.0f, -1.0f };

        if (consume (updateLayerValues))
        {
            samplerSynth.forEachSamplerSound ([] (VelmoraSound& sound) { sound.refreshLayerShare(); });
            lastSoundEnvelope = { -1.0f, -1.0f, -1.0f, -1.0f };
        }

        if (consume (updateVoiceParameters))
            updateVoices (preset);

        updateEnvelope (effectParams);
    }

    const bool forceUpdate = consume (forceUpdateParameters);
    chainUpdater.update (FXChain, effectParams, audioSettings.sampleRate, currentTempoBpm.load(), forceUpdate,
                         StereoChainUpdater::Limits::sampler);
}

EffectParams SamplerProcessor::makeEffectParams (const PresetParameters* preset) noexcept
{
    auto params = EffectParamsSnapshot::make (preset);

    if (preset != nullptr)
    {
        const auto lfo = preset->getLfoParameters();
        params.lfoType = lfo.type;
        params.lfoRate = lfo.rate;
        params.lfoDepth = lfo.depth;
        params.lfoRouting = lfo.routing;

        const auto arp = preset->getArpeggiatorParameters();
        params.arpMode = arp.mode;
        params.arpSpeed = arp.speed;
        params.arpEnabled = preset->getArpEnabled();
        params.synthEnabled = preset->getSynthParameters().enabled;
    }

    return params;
}

EffectParams SamplerProcessor::getEffectParams() const noexcept
{
    return makeEffectParams (audioPreset.load());
}

void SamplerProcessor::setTempoBpm (double bpm) noexcept
{
    currentTempoBpm.store (bpm > 0.0 ? bpm : 120.0);
}

double SamplerProcessor::getTailLengthSeconds() const noexcept
{
    const auto p = getEffectParams();
    return EffectTail::chainSeconds (p, currentTempoBpm.load(), FXChain.get<ConvReverbPos>().getResponseSeconds (p.convReverbIR));
}

void SamplerProcessor::applyPresetValue (PresetParameters::CopyTarget target, float value) noexcept
{
    auto* preset = audioPreset.load();

    if (preset == nullptr || target.index < 0)
        return;

    preset->setCopy (target.index, value);

    switch (target.followUp)
    {
        case PresetParameters::FollowUp::voiceCount:
            // The mode reaches the voices now; a new number of them needs the timer.
            updateVoiceCount = true;
            updateVoiceParameters = true;
            break;

        case PresetParameters::FollowUp::voiceParameters:
            updateVoiceParameters = true;
            break;

        case PresetParameters::FollowUp::synth:
            updateVoiceCount = true;
            updateVoiceParameters = true;
            applyArpeggiatorSettings (*preset);
            break;

        case PresetParameters::FollowUp::nothing:
        default:
            break;
    }
}

void SamplerProcessor::applyLayerValue (int layerPosition, int setting, float value) noexcept
{
    if (auto* preset = audioPreset.load())
    {
        if (auto* layer = preset->getAudioLayer (layerPosition))
        {
            layer->setCopy (setting, value);
            updateLayerValues = true;
        }
    }
}

//==============================================================================
void SamplerProcessor::updateNumVoices()
{
    auto* preset = instrumentParameters.getCurrentPreset();

    if (preset == nullptr || audioSettings.sampleRate <= 0.0)
        return;

    const auto mode = preset->getSynthMode();
    const int samplerVoices = mode == mono ? 1 : mode == mono_legato ? 2 : mode == poly ? preset->getNumVoices() : 0;
    juce::Logger::writeToLog ("SamplerProcessor: updateNumVoices - Mode=" + juce::String ((int) mode)
                              + " NumVoices=" + juce::String (samplerVoices));

    const int synthVoices = preset->getSynthParameters().enabled ? numSynthVoices : 0;

    // Counted per kind: the same total made of other kinds still needs a rebuild.
    int haveSampler = 0, haveSynth = 0;

    for (int i = 0; i < samplerSynth.getNumVoices(); ++i)
    {
        auto* voice = samplerSynth.getVoice (i);
        haveSampler += dynamic_cast<VelmoraVoice*> (voice) != nullptr ? 1 : 0;
        haveSynth += dynamic_cast<VelmoraSynthVoice*> (voice) != nullptr ? 1 : 0;
    }

    if (haveSampler == samplerVoices && haveSynth == synthVoices && samplerSynth.getNumVoices() == samplerVoices + synthVoices)
        return;

    samplerSynth.clearVoices();

    for (int i = 0; i < samplerVoices; ++i)
        samplerSynth.addVoice (new VelmoraVoice (audioSettings.sampleRate, audioSettings.samplesPerBlock));

    for (int i = 0; i < synthVoices; ++i)
        samplerSynth.addVoice (new VelmoraSynthVoice());

    lastSynthEnvelope = { -1.0f, -1.0f, -1.0f, -1.0f };
}

void SamplerProcessor::updateVoices()
{
    auto* preset = instrumentParameters.getCurrentPreset();

    if (preset == nullptr)
    {
        VLog::log ("WARNING: SamplerProcessor::updateVoices called with NULL presetParameters", VLog::Level::Warning);
        return;
    }

    const juce::ScopedLock sl (samplerSynth.getLock());
    updateVoices (*preset);
}

void SamplerProcessor::updateVoices (const PresetParameters& preset)
{
    VelmoraVoiceParameters parameters;
    parameters.pitchWheelRangeSemitones = preset.getPitchBendRange();
    parameters.glideTimeSecs = preset.getGlideTime();
    parameters.lfoParameters = preset.getLfoParameters();
    parameters.synthMode = preset.getSynthMode();
    const auto waveform = preset.getSynthParameters().waveform;

    samplerSynth.forEachVoice ([&] (juce::SynthesiserVoice& voice)
    {
        if (auto* samplerVoice = dynamic_cast<VelmoraVoice*> (&voice))
            samplerVoice->setVoiceParameters (parameters);
        else if (auto* synthVoice = dynamic_cast<VelmoraSynthVoice*> (&voice))
            synthVoice->setWaveform (waveform);
    });

    lastSynthEnvelope = { -1.0f, -1.0f, -1.0f, -1.0f };
}

void SamplerProcessor::killAllVoices()
{
    samplerSynth.killAllVoices();
}

//==============================================================================
void SamplerProcessor::loadPreset (const juce::ValueTree& tree)
{
    // The wrappers are rebuilt below; the old ones outlive any block still reading them.
    state = tree;

    if (tree.hasType (IDs::PRESET))
    {
        juce::ValueTree instrument (IDs::INSTRUMENT);
        instrument.appendChild (tree.createCopy(), nullptr);
        instrumentParameters.loadState (instrument);
    }
    else
    {
        instrumentParameters.loadState (tree);
    }

    state = instrumentParameters.getInstrumentState();
    registerWithCurrentPreset();
    publishPreset();
    applyArpeggiatorSettings();

    juce::Logger::writeToLog (juce::String ("SamplerProcessor::loadPreset: state valid=") + (tree.isValid() ? "true" : "false")
                              + " type=" + tree.getType().toString());

    raiseAllUpdateFlags();
}

void SamplerProcessor::loadFXPreset (const juce::File& file)
{
    const auto presets = instrumentParameters.getAllPresets();
    const auto index = instrumentParameters.getSelectedPresetIndex();

    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return;

    const auto fxPreset = FXPresetFile::read (file);

    if (! fxPreset.isValid())
        return;

    FXPresetFile::apply (fxPreset, presets[(size_t) index]->presetState, nullptr);
    forceUpdateParameters = true;
}

std::vector<SampleParameters*> SamplerProcessor::getAllSampleParams()
{
    std::vector<SampleParameters*> all;
    const auto presets = instrumentParameters.getAllPresets();
    VLog::log ("Instrument has " + juce::String ((int) presets.size()) + " presets");

    for (auto* preset : presets)
    {
        const auto layers = preset->getAllLayerParameters();
        VLog::log ("Preset has " + juce::String ((int) layers.size()) + " layers");

        for (auto* layer : layers)
        {
            const auto samples = layer->getAllSampleParamters();
            VLog::log ("Layer has " + juce::String ((int) samples.size()) + " samples");
            all.insert (all.end(), samples.begin(), samples.end());
        }
    }

    return all;
}

//==============================================================================
void SamplerProcessor::publishPreset()
{
    audioPreset.store (instrumentParameters.getCurrentPreset());
}


void SamplerProcessor::registerWithCurrentPreset()
{
    if (auto* preset = instrumentParameters.getCurrentPreset())
        preset->addListener (this); // a listener list holds each listener once
}

void SamplerProcessor::applyArpeggiatorSettings()
{
    if (auto* preset = instrumentParameters.getCurrentPreset())
        applyArpeggiatorSettings (*preset);
}

void SamplerProcessor::applyArpeggiatorSettings (const PresetParameters& preset) noexcept
{
    // The arpeggiator's setters are atomic: any thread.
    const auto arp = preset.getArpeggiatorParameters();
    arpeggiator.setMode (arp.mode);
    arpeggiator.setSpeed (arp.speed);
}

void SamplerProcessor::raiseAllUpdateFlags()
{
    forceUpdateParameters = true;
    updateVoiceCount = true;
    updateVoiceParameters = true;
    updateSampleParameters = true;
    wakeTimer();
}

//==============================================================================
void SamplerProcessor::newInstrumentLoaded()
{
    state = instrumentParameters.getInstrumentState();
    publishPreset();
    reloadSamples();
    registerWithCurrentPreset();
    applyArpeggiatorSettings();
    raiseAllUpdateFlags(); // another instrument may ask for other voices
}

void SamplerProcessor::presetSelected (int)
{
    publishPreset();
    reloadSamples();
    raiseAllUpdateFlags();
    registerWithCurrentPreset();
    applyArpeggiatorSettings();
}

void SamplerProcessor::numVoicesChanged()       { updateVoiceCount = true; wakeTimer(); }
void SamplerProcessor::voiceParametersChanged() { updateVoiceParameters = true; }
void SamplerProcessor::layerParametersChanged() { publishSoundSettings(); }
void SamplerProcessor::sampleParametersChanged() { publishSoundSettings(); }

void SamplerProcessor::layerAdded (int layerIndex, int)
{
    if (auto* preset = instrumentParameters.getCurrentPreset())
        if (auto* layer = preset->getLayerParameters (layerIndex))
            layer->addListener (this);

    publishSoundSettings();
}

void SamplerProcessor::layerRemoved (int, int layerID)
{
    for (const auto& [ids, sound] : sampleMap)
    {
        if (ids.first != layerID)
            continue;

        if (std::find (removeSoundIDs.begin(), removeSoundIDs.end(), ids) == removeSoundIDs.end())
            removeSoundIDs.push_back (ids);

        // The removed layer's wrapper is on its way out: its sounds keep the values they have
        // until the timer removes them.
        auto settings = sound->getPublishedSettings();
        settings.layer = nullptr;
        sound->publishSettings (settings);
    }

    updateSampleParameters = true;
    wakeTimer();
}

void SamplerProcessor::sampleAdded (const juce::File& file, std::pair<int, int> soundIndexes, std::pair<int, int>)
{
    updateSampleParameters = false;
    loadFile (file, soundIndexes.first, soundIndexes.second);
    publishSoundSettings();
}

void SamplerProcessor::sampleRemoved (std::pair<int, int>, std::pair<int, int> soundIDs)
{
    // Both the preset and the layer report a removal: keep each pair once.
    if (std::find (removeSoundIDs.begin(), removeSoundIDs.end(), soundIDs) == removeSoundIDs.end())
        removeSoundIDs.push_back (soundIDs);

    wakeTimer();
}

void SamplerProcessor::synthParametersChanged()
{
    updateVoiceCount = true;
    wakeTimer();
    updateVoiceParameters = true;
    applyArpeggiatorSettings();
}

void SamplerProcessor::layerPitchShifted()
{
    // A reload or settings update in progress reads the pitch shift itself.
    if (soundUpdateDepth == 0)
        reloadSamples();
}

void SamplerProcessor::samplePropertyChanged (int, int, const juce::Identifier& propertyId)
{
    // Every other property reaches the sounds through the preset's sample-change call.
    if (propertyId == IDs::sampleReversed)
        reconcileReversedSounds();
}

//==============================================================================
void SamplerProcessor::timerCallback()
{
    applyTimerWork();
    paceTimer();
}

// Message thread (or the thread that constructs the engine, before anyone else sees it).
void SamplerProcessor::wakeTimer()
{
    quietTicks = 0;

    if (getTimerInterval() != busyIntervalMs)
        startTimer (busyIntervalMs);
}

void SamplerProcessor::paceTimer()
{
    const bool busy = soundedSinceLastTick.exchange (false) || updateVoiceCount.load() || soundSettingsRetryPending.load()
                      || ! removeSoundIDs.empty() || ! retiredSounds.isEmpty();

    if (busy)
        wakeTimer();
    else if (++quietTicks >= quietTicksBeforeResting && getTimerInterval() != restingIntervalMs)
        startTimer (restingIntervalMs);
}

void SamplerProcessor::applyTimerWork()
{
    samplerSynth.writeQueuedTraceLines();
    freeRetiredSounds();

    if (soundSettingsRetryPending.exchange (false))
        publishSoundSettings();

    if (currentlyProcessing.load())
        return;

    if (consume (updateVoiceCount))
    {
        updateNumVoices();
        updateVoiceParameters = true;
    }

    if (removeSoundIDs.empty())
        return;

    // A pair whose sample still exists in the current preset (a report from a preset no longer
    // current, or an ID used again) keeps its sound.
    std::vector<SoundID> gone;

    for (const auto& ids : removeSoundIDs)
        if (getSamplerSound (ids) != nullptr && ! currentPresetHasSample (ids))
            gone.push_back (ids);

    removeSoundIDs.clear();

    if (gone.empty())
        return;

    killAllVoices();

    for (const auto& ids : gone)
    {
        if (auto* sound = getSamplerSound (ids))
        {
            removeSound (sound->soundIndex);
            removeSoundFromSampleMap (ids);
            renumberSounds();
        }
    }
}
