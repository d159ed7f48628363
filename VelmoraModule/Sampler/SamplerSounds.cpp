// SPDX-License-Identifier: GPL-3.0-or-later
// The sampler engine's sounds: loading them from files or the data container, deriving their
// settings from the wrappers, and retiring them without freeing on the audio thread.
#include "Sampler/SamplerProcessor.h"

#include "Parameters/Dadaduzo.h"
#include "Synth/VelmoraSynthVoice.h"
#include "Utils/RegularFile.h"
#include "Utils/RegularFileMedia.h"
#include "Utils/TraceFile.h"

namespace
{
    // Both ends count, because setRange treats the end as inclusive: a key range of 60 to 72 gives
    // 13 set bits. The same conversion serves keys and velocities.
    VelmoraSound::NoteSet setFromRange (juce::Range<int> range)
    {
        VelmoraSound::NoteSet set;
        VelmoraSound::setRange (set, range);
        return set;
    }

    // Anything at or below -100 dB becomes exact silence instead of a tiny gain. The floor of
    // -1000 given to JUCE lies far below that cut-off, so it does not decide the result: 0 dB
    // gives 1.0 and -6 dB gives about 0.5.
    float linearGain (float decibels) noexcept
    {
        return decibels <= -100.0f ? 0.0f : juce::Decibels::decibelsToGain (decibels, -1000.0f);
    }

    // Copies the sample wrapper's values into one self-contained set, so the audio thread can take
    // them as a whole. The gain, pan and pitch shift in `params` are not filled from the sample
    // directly; applyLayer() computes them from the sample's share kept in `s` and the layer's
    // values.
    VelmoraSoundSettings makeSettings (LayerParameters& layer, const SampleParameters& sample)
    {
        VelmoraSoundSettings s;
        s.keys = setFromRange (sample.getKeyRange());
        s.velocities = setFromRange (sample.getVelRange());
        s.rootNote = sample.getRootNote();
        s.rrGroup = sample.getRRGroup();

        auto& p = s.params;
        p.velocityRange = sample.getVelRange();
        p.playbackRange = sample.getPlaybackRange();
        p.loopRange = sample.getLoopRange();
        p.loopMode = sample.getLoopMode();
        p.tune = sample.getSampleTune();
        // The wrapper holds a percentage, the voice parameters a fraction: 25 becomes 0.25.
        p.fade = sample.getLoopFade() / 100.0f;
        p.oneShot = sample.getOneShotOnOff();
        p.fadeInSeconds = sample.getSampleFadein();
        p.fadeOutSeconds = sample.getSampleFadeout();

        s.sampleGain = linearGain (sample.getSampleGain());
        s.samplePan = sample.getSamplePan();
        s.sampleDecayScale = sample.getDecayPctNorm();
        s.sampleSustainScale = sample.getSustainPctNorm();

        // Gain, pan, pitch shift and the envelope factors take the layer's share from its
        // copies, here and again on the audio thread whenever those change ahead of the tree.
        s.layer = &layer;
        // Needs `layer` and the four sample shares set first. With a null layer it returns at once
        // and leaves gain, pan and pitch shift at their defaults.
        s.applyLayer();
        return s;
    }
}

//==============================================================================
std::unique_ptr<juce::AudioFormatReader> SamplerProcessor::openSampleAudio (SampleParameters& sample, juce::int64& uniqueID)
{
    std::unique_ptr<juce::InputStream> stream;

    // With a data container the sample is looked up by an ID derived from its path, and the file
    // system is not tried as a fallback. Without one the ID is 0 and the file itself is opened.
    // The ID is written before the lookup, so the caller can log it even when opening fails.
    if (m_dadaduzoReader != nullptr)
    {
        uniqueID = Dadaduzo::getUniqueID (sample.getFilePath());
        stream = m_dadaduzoReader->findSample (uniqueID);
    }
    else
    {
        uniqueID = 0;
        stream = Velmora::Platform::openRegularFile (sample.getSampleAudioFile());
    }

    if (stream == nullptr)
        return {};

    // The format manager takes over the stream, and gives back null when none of its registered
    // formats recognises the data. Callers therefore check one null for both a missing and an
    // unreadable sample.
    return std::unique_ptr<juce::AudioFormatReader> (formatManager.createReaderFor (std::move (stream)));
}

VelmoraSound::Ptr SamplerProcessor::makeSound (SampleParameters& sample, int layerID, const juce::String& name,
                                              juce::AudioFormatReader& reader)
{
    // The index is the current sound count, which is the position the next addSound() gives. A
    // caller that replaces an existing sound must overwrite it. The constructor reads the audio
    // before it returns, so the reader need not outlive this call.
    VelmoraSound::Ptr sound = new VelmoraSound (samplerSynth.getNumSounds(), { layerID, sample.getSampleID() }, name, reader,
                                                setFromRange (sample.getKeyRange()), setFromRange (sample.getVelRange()),
                                                sample.getRootNote(), 0.1, 0.1, maxSampleLengthSeconds, 0.0f, sample.isReversed());
    // Before it is shared: from then on the group reaches it with the settings.
    sound->setRRGroup (sample.getRRGroup());
    return sound;
}

void SamplerProcessor::reloadSamples()
{
    // Marks a sound update for the whole method. The depth is a counter because
    // publishSoundSettings() raises it again from in here, and each scope puts back the value it
    // found.
    const juce::ScopedValueSetter<int> updating (soundUpdateDepth, soundUpdateDepth + 1);

    // Retiring comes before clearSounds(): the extra reference keeps a sound alive for voices that
    // still play it once the synthesiser lets go.
    for (int i = 0; i < samplerSynth.getNumSounds(); ++i)
        retireSound (samplerSynth.getSound (i).get());

    samplerSynth.clearSounds();
    // The map holds plain pointers, so it is emptied together with the synthesiser. Both happen
    // before the preset check, which means that no preset leaves no sounds.
    sampleMap.clear();

    auto* preset = instrumentParameters.getCurrentPreset();

    if (preset == nullptr)
        return;

    for (auto* layer : preset->getAllLayerParameters())
    {
        if (layer == nullptr)
            continue;

        layer->addListener (this);

        for (auto* sample : layer->getAllSampleParamters())
        {
            if (sample == nullptr)
                continue;

            sample->addListener (this);

            juce::int64 uniqueID = 0;
            auto reader = openSampleAudio (*sample, uniqueID);
            const auto name = sample->getSampleName();

            // Logged before the null check so that failed samples appear in the trace too. A
            // failure skips this one sample and the loop goes on.
            Velmora::TraceFile::append (VelmoraSynthesiser::traceFileName,
                                        "[SAMPLER] Sample Loading: " + name + " ID: " + juce::String (uniqueID)
                                            + (reader != nullptr ? " - SUCCESS" : " - FAILED"));

            if (reader == nullptr)
                continue;

            const auto sound = makeSound (*sample, layer->getLayerID(), name, *reader);
            samplerSynth.addSound (sound.get());
            addSoundToSampleMap (sound.get(), sound->getSoundID());
        }
    }

    // The constructor sets keys, velocities and root note, but not the loop, gain, pan or fades.
    // Those reach the sounds through this hand-off.
    publishSoundSettings();
    // Added last, so the sampled sounds occupy positions 0 to n - 1, matching the indices
    // makeSound() gave them.
    samplerSynth.addSound (new VelmoraSynthSound());
}

void SamplerProcessor::loadFile (const juce::File& file, int layerIndex, int sampleIndex)
{
    // Opened without waiting, and judged by what was opened: a name that became a named pipe
    // since it was dropped is a file that is not there.
    auto reader = Velmora::Platform::createReaderFor (formatManager, file);

    if (reader == nullptr)
        return;

    auto* preset = instrumentParameters.getCurrentPreset();
    auto* layer = preset != nullptr ? preset->getLayerParameters (layerIndex) : nullptr;
    auto* sample = layer != nullptr ? layer->getSampleParameters (sampleIndex) : nullptr;

    // Up to here nothing has changed, so an unreadable file or an index without a wrapper leaves
    // the old sound in place.
    if (sample == nullptr)
        return;

    layer->addListener (this);
    sample->addListener (this);

    const auto sound = makeSound (*sample, layer->getLayerID(), file.getFileNameWithoutExtension(), *reader);
    const auto ids = sound->getSoundID();

    // A sound already under these IDs is replaced, never played twice.
    if (auto* existing = getSamplerSound (ids))
    {
        // makeSound() numbered the sound as if it were appended. With 10 sounds in the list and
        // the old one at 3, the new one arrives with 10 and must become 3.
        sound->soundIndex = existing->soundIndex;
        retireSound (existing);
        samplerSynth.replaceSound (existing->soundIndex, sound.get());
        // Assigned directly, since addSoundToSampleMap() would keep the old pointer, which is
        // invalid once the retired sound is freed.
        sampleMap[ids] = sound.get();
    }
    else
    {
        samplerSynth.addSound (sound.get());
        addSoundToSampleMap (sound.get(), ids);
    }

    // Clamped as a 64-bit value before the cast: 3,000,000,000 samples become 2,147,483,647
    // instead of wrapping to a negative number.
    const auto length = (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), reader->lengthInSamples);
    sample->setSampleLength (length);
    sample->setPlaybackRange ({ 0, length });

    // From the file the sound was made of, never from a second open of its name.
    const auto& metadata = reader->metadataValues;

    // Loop points are taken from the metadata only when both are present; otherwise the loop spans
    // the whole file. The cast drops any fraction, so 1000.7 becomes 1000.
    if (metadata.containsKey ("Loop0Start") && metadata.containsKey ("Loop0End"))
        sample->setLoopRange ({ (int) metadata.getValue ("Loop0Start", "0").getDoubleValue(),
                                (int) metadata.getValue ("Loop0End", juce::String (length)).getDoubleValue() });
    else
        sample->setLoopRange ({ 0, length });
}

//==============================================================================
void SamplerProcessor::publishSoundSettings()
{
    const juce::ScopedValueSetter<int> updating (soundUpdateDepth, soundUpdateDepth + 1);
    auto* preset = instrumentParameters.getCurrentPreset();

    if (preset == nullptr)
        return;

    bool retry = false;

    for (auto* layer : preset->getAllLayerParameters())
    {
        // A layer still taking in a new sample is done again at the next timer tick.
        if (layer == nullptr || layer->isLoadingNewSample())
        {
            retry = true;
            continue;
        }

        // A sample without a sound, such as one whose audio failed to load, is passed over.
        for (auto* sample : layer->getAllSampleParamters())
            if (sample != nullptr)
                if (auto* sound = getSamplerSound ({ layer->getLayerID(), sample->getSampleID() }))
                    sound->publishSettings (makeSettings (*layer, *sample));
    }

    // One postponed layer does not hold back the others, which have been published by now. The
    // flag is set before the timer is woken, so the tick it causes can find it.
    if (retry)
    {
        soundSettingsRetryPending.store (true);
        wakeTimer();
    }

    updateSampleParameters = true;
}

bool SamplerProcessor::updateSampleSettings()
{
    bool changed = false;
    // The call must stay on the left of `||`. The other way round, the first sound that took
    // settings would short-circuit the rest and leave them on their old values.
    samplerSynth.forEachSamplerSound ([&changed] (VelmoraSound& sound) { changed = sound.applyPublishedSettings() || changed; });
    return changed;
}

// Sounds and voices have separate last values, so either side can be brought up to date without
// the other. Each sound scales the envelope by its own layer and sample factors, while the synth
// voices get it unscaled.
void SamplerProcessor::updateEnvelope (const EffectParams& effectParams)
{
    const kvo::ADSRParameters envelope { effectParams.attack, effectParams.decay, effectParams.sustain, effectParams.release };
    const auto same = [] (const kvo::ADSRParameters& a, const kvo::ADSRParameters& b)
    {
        return a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain && a.release == b.release;
    };

    // Only when something changed: the sounds keep what they were given.
    if (! same (envelope, lastSoundEnvelope))
    {
        samplerSynth.forEachSamplerSound ([&envelope] (VelmoraSound& sound) { sound.applyEnvelope (envelope); });
        lastSoundEnvelope = envelope;
    }

    if (! same (envelope, lastSynthEnvelope))
    {
        samplerSynth.forEachVoice ([&envelope] (juce::SynthesiserVoice& voice)
        {
            if (auto* synthVoice = dynamic_cast<VelmoraSynthVoice*> (&voice))
                synthVoice->setAdsrParameters (envelope);
        });

        lastSynthEnvelope = envelope;
    }
}

void SamplerProcessor::reconcileReversedSounds()
{
    auto* preset = instrumentParameters.getCurrentPreset();

    if (preset == nullptr)
        return;

    bool replaced = false;

    for (auto* layer : preset->getAllLayerParameters())
    {
        if (layer == nullptr)
            continue;

        for (auto* sample : layer->getAllSampleParamters())
        {
            if (sample == nullptr)
                continue;

            const SoundID ids { layer->getLayerID(), sample->getSampleID() };
            auto* sound = getSamplerSound (ids);

            // Only a mismatch between audio and wrapper leads to a copy, so calling this again
            // without a change does nothing.
            if (sound == nullptr || sound->isReversed() == sample->isReversed())
                continue;

            // A new sound in the old one's place: voices still reading the old audio finish on it.
            const auto reversed = sound->createReversedCopy();
            // Retired before it is replaced, which also keeps `sound` valid for the index read on
            // the next line.
            retireSound (sound);
            samplerSynth.replaceSound (sound->soundIndex, reversed.get());
            sampleMap[ids] = reversed.get();
            replaced = true;
        }
    }

    // Once for all replacements. The copies start from the last published settings, and this
    // brings them level with the wrappers.
    if (replaced)
        publishSoundSettings();
}

// Asks the preset's wrappers and not the sample map, so a sample whose audio could not be loaded
// still counts.
bool SamplerProcessor::currentPresetHasSample (SoundID ids) const
{
    if (auto* preset = instrumentParameters.getCurrentPreset())
        for (auto* layer : preset->getAllLayerParameters())
            if (layer != nullptr && layer->getLayerID() == ids.first)
                for (auto* sample : layer->getAllSampleParamters())
                    if (sample != nullptr && sample->getSampleID() == ids.second)
                        return true;

    return false;
}

//==============================================================================
VelmoraSound* SamplerProcessor::getSamplerSound (SoundID ids) const
{
    // The pointer is borrowed: the synthesiser or the retired list owns the sound, so it should
    // not be kept across a reload or replacement.
    const auto found = sampleMap.find (ids);
    return found != sampleMap.end() ? found->second : nullptr;
}

void SamplerProcessor::addSoundToSampleMap (juce::SynthesiserSound* sound, SoundID ids)
{
    if (auto* velmoraSound = dynamic_cast<VelmoraSound*> (sound))
        sampleMap.emplace (ids, velmoraSound); // an existing key stays
}

void SamplerProcessor::removeSoundFromSampleMap (SoundID ids)
{
    sampleMap.erase (ids);
}

void SamplerProcessor::removeSound (int soundIndex)
{
    if (! juce::isPositiveAndBelow (soundIndex, samplerSynth.getNumSounds()))
        return;

    // Removal moves later sounds down one place, so a sound at 5 ends up at 4 while its soundIndex
    // still says 5 until renumberSounds() runs.
    retireSound (samplerSynth.getSound (soundIndex).get());
    samplerSynth.removeSound (soundIndex);
}

void SamplerProcessor::renumberSounds()
{
    // Counts every entry but numbers only sampled sounds, because soundIndex is a position in the
    // full list. A synth sound at 1 between two sampled ones leaves them with 0 and 2.
    for (int i = 0; i < samplerSynth.getNumSounds(); ++i)
        if (auto* sound = dynamic_cast<VelmoraSound*> (samplerSynth.getSound (i).get()))
            sound->soundIndex = i;
}

void SamplerProcessor::retireSound (juce::SynthesiserSound* sound)
{
    // Held here until no voice plays it, so the last reference never goes on the audio thread.
    if (sound != nullptr)
    {
        // Must hold a sound only once: a second entry would keep its count at 2 or more, and
        // freeRetiredSounds() would never let it go.
        retiredSounds.addIfNotAlreadyThere (sound);
        wakeTimer();
    }
}

void SamplerProcessor::freeRetiredSounds()
{
    // A count of 1 means this list holds the last reference. The plain pointer matters, as a
    // counted one would raise the count while it is tested. Going backwards keeps the remaining
    // indices valid after a removal.
    for (int i = retiredSounds.size(); --i >= 0;)
        if (retiredSounds.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retiredSounds.remove (i);
}
