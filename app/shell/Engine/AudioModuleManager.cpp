// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Engine/AudioModuleManager.h"

#include "DSP/VisualEQBandRecords.h"
#include "Parameters/Identifiers.h"
#include "Synth/MultiOscSynthVoice.h"

namespace
{
    // Room for the events of one block (notes, the keyboard's, the arpeggiator's) without the
    // MIDI buffers ever growing on the audio thread.
    constexpr int midiBytesPerBuffer = 16384;

    // At or below -100 dB the factor is exactly zero. Above that, the floor of -1000 dB given to
    // decibelsToGain lies far below the cut-off here, so this test alone decides where silence
    // starts. 0 dB gives 1.0 and -20 dB gives 0.1.
    float gainFactorFor (float gainDb) noexcept
    {
        return gainDb <= -100.0f ? 0.0f : juce::Decibels::decibelsToGain (gainDb, -1000.0f);
    }

    /** A buffer over `channels` of the given pointers from `offset`, without allocating. */
    juce::AudioBuffer<float> viewOf (float* const* channels, int numChannels, int offset, int numSamples,
                                     std::array<float*, AudioModuleManager::engineChannels>& pointers) noexcept
    {
        // `numChannels` must not exceed engineChannels, the size of `pointers`; processBlock
        // limits it before calling. The view refers to the caller's samples, so rendering into it
        // writes straight to the output.
        for (int c = 0; c < numChannels; ++c)
            pointers[(size_t) c] = channels[c] + offset;

        return { pointers.data(), numChannels, numSamples };
    }
}

AudioModuleManager::AudioModuleManager (const juce::ValueTree& instrumentState, juce::MidiKeyboardState* keyboard)
    : keyboardState (keyboard),
      samplerEngine (instrumentState),
      effectsEngine (instrumentState)
{
    for (int i = 0; i < maxSynthVoices; ++i)
    {
        auto* voice = new MultiOscSynthVoice();
        voice->setWaveform (0);
        voice->setLevel (0.5f);
        voice->setDetune (0.0f);
        voice->setLfo (0, 0.0f, 0.0f, 0); // makes the voice's one LFO now, not on the audio thread
        // The synthesiser owns the voice from here on and deletes it.
        synthEngine.addVoice (voice);
    }

    // Holds until the first synth block with a preset, where renderSynth sets the limit from that
    // preset.
    synthEngine.setVoiceLimit (initialSynthVoices);
    // The framework starts a voice only for a sound that applies to the note, so without this one
    // the synth path would stay silent.
    synthEngine.addSound (new MultiOscSynthSound());

    getInstrumentParameters().addListener (this);
    // The listener hears only of later selections, so the mode for the preset that is already
    // current is derived here.
    followCurrentPreset();
    loadVisualEQBands (instrumentState);
}

AudioModuleManager::~AudioModuleManager()
{
    // The parameters belong to samplerEngine, a member that is still alive while this body runs.
    getInstrumentParameters().removeListener (this);
}

//==============================================================================
void AudioModuleManager::prepare (double sampleRate, int maximumBlockSize)
{
    // At least 1, because processBlock takes a prepared size of 0 as not prepared and steps
    // through long blocks by this size.
    const auto blockSize = juce::jmax (1, maximumBlockSize);

    samplerEngine.prepareSampler (sampleRate, blockSize, engineChannels, engineChannels);
    synthEngine.setCurrentPlaybackSampleRate (sampleRate);
    effectsEngine.prepareEffects (sampleRate, blockSize, engineChannels, engineChannels);
    arpeggiator.prepare (sampleRate, blockSize);
    arpeggiator.reset();

    synthScratch.setSize (engineChannels, blockSize);
    samplerScratch.setSize (engineChannels, blockSize);

    for (auto* midi : { &synthMidi, &samplerMidi, &pieceMidi })
    {
        midi->clear();
        midi->ensureSize (midiBytesPerBuffer);
    }

    // The collector needs the sample rate before messages are queued, since it turns their times
    // into sample positions.
    collector.reset (sampleRate);
    preparedBlockSize = blockSize;
}

void AudioModuleManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
}

void AudioModuleManager::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    collector.addMessageToQueue (message);
}

//==============================================================================
int AudioModuleManager::deriveRenderMode (int current, bool synthEnabled) noexcept
{
    // Effects mode does not survive a preset selection: coming from effects, the result is synth
    // with the switch on and sampler with it off. Hybrid too gives way to synth when the switch is
    // on.
    if (synthEnabled)
        return synth;

    return current == hybrid ? hybrid : sampler;
}

bool AudioModuleManager::currentPresetHasSynthEnabled()
{
    auto* preset = getInstrumentParameters().getCurrentPreset();
    return preset != nullptr && preset->getSynthParameters().enabled;
}

void AudioModuleManager::followCurrentPreset()
{
    setRenderMode (deriveRenderMode (getRenderMode(), currentPresetHasSynthEnabled()));
}

void AudioModuleManager::presetSelected (int)
{
    followCurrentPreset();
}

void AudioModuleManager::setHybridModeEnabled (bool shouldBeOn)
{
    if (shouldBeOn)
    {
        setRenderMode (hybrid);
        // Overwrites levels set earlier, so a caller that wants another mix must set it after
        // turning Hybrid on.
        setHybridParameters (true, 0.5f, 0.5f);
        return;
    }

    setRenderMode (currentPresetHasSynthEnabled() ? synth : sampler);
}

void AudioModuleManager::setHybridParameters (bool isHybrid, float newSynthLevel, float newSamplerLevel) noexcept
{
    hybridMode.store (isHybrid);
    synthLevel.store (juce::jlimit (0.0f, 1.0f, newSynthLevel));
    samplerLevel.store (juce::jlimit (0.0f, 1.0f, newSamplerLevel));
}

void AudioModuleManager::loadInstrument (const juce::ValueTree& instrumentState)
{
    samplerEngine.loadPreset (instrumentState);
    samplerEngine.reloadSamples();

    // The effects engine follows the loaded instrument too, so its chain and visual EQ belong
    // to the project that plays.
    effectsEngine.getInstrumentParameters().loadState (instrumentState);
    effectsEngine.newInstrumentLoaded();
    loadVisualEQBands (instrumentState);

    // Must follow loadPreset, because the current preset is read from the sampler's parameters;
    // before it, the mode would come from the previous project.
    followCurrentPreset();
}

void AudioModuleManager::loadVisualEQBands (const juce::ValueTree& instrumentState)
{
    // The design beside the instrument keeps the visual EQ's bands (on its VisualEQ elements).
    const auto gui = instrumentState.getParent().getChildWithName (IDs::GUI);
    // Called even when `gui` is invalid (an INSTRUMENT without a parent or a design), so that
    // bands of the previous project do not stay.
    Velmora::DSP::VisualEQBandRecords::loadFromGui (gui, effectsEngine.getVisualEQProcessor().getParametricEQ());
}

int AudioModuleManager::synthVoicesFor (int synthMode, int numVoices) noexcept
{
    // In poly mode a count of 0 gives 1 voice, 8 gives 8 and 40 gives 32.
    switch (synthMode)
    {
        case SynthMode::mono:
        case SynthMode::mono_legato: return 1;
        case SynthMode::poly:        return juce::jlimit (1, maxSynthVoices, numVoices);
        default:                     return initialSynthVoices;
    }
}

//==============================================================================
void AudioModuleManager::processBlock (float* const* outputs, int numOutputs, int numSamples, juce::MidiBuffer& midi) noexcept
{
    processBlock (nullptr, 0, outputs, numOutputs, numSamples, midi);
}

void AudioModuleManager::processBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                       int numSamples, juce::MidiBuffer& midi) noexcept
{
    if (outputs == nullptr || numOutputs <= 0 || numSamples <= 0)
        return;

    const auto mode = activeModule.load();

    // Every output channel is written before the prepared check below, so a host that is not
    // prepared yet leaves no stale samples in the device's buffers. The effects engine works in
    // place, which is why its input is copied to the outputs first.
    for (int c = 0; c < numOutputs; ++c)
    {
        if (mode == effects && inputs != nullptr && c < numInputs && inputs[c] != nullptr)
            juce::FloatVectorOperations::copy (outputs[c], inputs[c], numSamples);
        else
            juce::FloatVectorOperations::clear (outputs[c], numSamples);
    }

    if (preparedBlockSize <= 0)
        return;

    const auto channels = juce::jmin (numOutputs, static_cast<int> (engineChannels));
    std::array<float*, engineChannels> pointers {};

    // A block that fits is rendered with the caller's own `midi`, so a change an engine makes to
    // the events is seen by the caller.
    if (numSamples <= preparedBlockSize)
    {
        auto buffer = viewOf (outputs, channels, 0, numSamples, pointers);
        renderBlock (buffer, midi);
        return;
    }

    // With a prepared size of 512, a block of 1200 samples is rendered as pieces of 512, 512 and
    // 176. The scratch buffers hold no more than the prepared size, so longer pieces would run
    // past their end in renderHybrid.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        pieceMidi.clear();
        // Takes only the events inside this piece and makes their positions relative to its start:
        // in the piece starting at 512, an event at 600 lands at 88.
        pieceMidi.addEvents (midi, start, length, -start);

        auto buffer = viewOf (outputs, channels, start, length, pointers);
        renderBlock (buffer, pieceMidi);
    }
}

void AudioModuleManager::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    switch (activeModule.load())
    {
        // The sampler runs the preset's effect chain itself, as the exported instrument does;
        // running the effects engine after it would apply every effect twice.
        case sampler: samplerEngine.processBlock (buffer, midi); break;

        case synth:   renderSynth (buffer, midi, true, false); break;
        case hybrid:  renderHybrid (buffer, midi); break;
        case effects: effectsEngine.processBlock (buffer, midi); break;
        // setRenderMode stores any number unchecked, so an unknown mode ends here as silence.
        default:      buffer.clear(); break;
    }
}

void AudioModuleManager::renderSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                      bool withEffects, bool force) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // Without a preset this whole part is skipped and the voices keep the settings they were last
    // given.
    if (auto* preset = samplerEngine.getPresetParameters())
    {
        synthEngine.setVoiceLimit (synthVoicesFor (preset->getSynthMode(), preset->getNumVoices()));

        const auto adsr = preset->getADSRParams();
        const auto lfo = preset->getLfoParameters();
        const auto settings = preset->getSynthParameters();

        // Returning here skips the voices and the effects engine alike, so neither moves on during
        // this block. Hybrid passes `force` to play the synth part regardless of the switch.
        if (! force && ! settings.enabled)
        {
            buffer.clear();
            return;
        }

        const auto gain = gainFactorFor (preset->getGain());

        // Runs before the voices are rendered, so they play the events as the arpeggiator leaves
        // them in `midi`.
        if (preset->getArpEnabled())
        {
            const auto arp = preset->getArpeggiatorParameters();
            arpeggiator.setMode (arp.mode);
            arpeggiator.setSpeed (arp.speed);
            arpeggiator.setOctaves (arp.octaves);
            arpeggiator.processMidi (midi, numSamples);
        }

        const auto synthMode = (int) preset->getSynthMode();
        const auto glide = preset->getGlideTime();

        // Covers the voices above the limit too, so one that comes into use when the limit rises
        // already has the current settings.
        for (int i = 0; i < synthEngine.getNumVoices(); ++i)
        {
            if (auto* voice = dynamic_cast<MultiOscSynthVoice*> (synthEngine.getVoice (i)))
            {
                voice->setWaveform (settings.waveform);
                voice->setPulseWidth (settings.pulseWidth);
                voice->setLevel (gain);
                voice->setADSR (adsr.attack, adsr.decay, adsr.sustain, adsr.release);
                voice->setLfo ((int) lfo.type, lfo.rate, lfo.depth, (int) lfo.routing);
                voice->setVoiceMode (synthMode, glide);
            }
        }
    }

    // Comes after the new limit is set and before rendering, because the framework renders every
    // active voice whatever the limit: going from 8 voices to mono, the other seven would
    // otherwise play on.
    synthEngine.silenceVoicesAboveLimit();
    // Framework voices add to the buffer, so it must arrive cleared.
    synthEngine.renderNextBlock (buffer, midi, 0, numSamples);

    if (withEffects)
        effectsEngine.processBlock (buffer, midi);
}

void AudioModuleManager::renderHybrid (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();

    // Each part gets its own copy of the events, so the arpeggiator's changes for the synth do not
    // reach the sampler. addEvents appends, hence the clearing first.
    synthMidi.clear();
    synthMidi.addEvents (midi, 0, numSamples, 0);
    samplerMidi.clear();
    samplerMidi.addEvents (midi, 0, numSamples, 0);

    // These wrap the scratch memory made in prepare and rely on processBlock never passing more
    // than the prepared size.
    juce::AudioBuffer<float> synthPart (synthScratch.getArrayOfWritePointers(), channels, numSamples);
    juce::AudioBuffer<float> samplerPart (samplerScratch.getArrayOfWritePointers(), channels, numSamples);
    synthPart.clear();
    samplerPart.clear();

    // Each part through an effect chain once, as the exported instrument plays: the synth
    // through the effects engine, the sampler through its own chain.
    renderSynth (synthPart, synthMidi, true, true);
    samplerEngine.processBlock (samplerPart, samplerMidi);

    // Each level is read once per block, so both channels get the same mix. At 0.5 and 0.5, two
    // parts peaking at 0.8 sum to at most 0.8; at full levels they could reach 1.6.
    const auto synthGain = synthLevel.load();
    const auto samplerGain = samplerLevel.load();
    buffer.clear();

    for (int c = 0; c < channels; ++c)
    {
        buffer.addFrom (c, 0, synthPart, c, 0, numSamples, synthGain);
        buffer.addFrom (c, 0, samplerPart, c, 0, numSamples, samplerGain);
    }
}
