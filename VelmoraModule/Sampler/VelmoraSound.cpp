// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/VelmoraSound.h"

#include "Parameters/LayerParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Floats are compared exactly, so the smallest change counts as different. A new field has to be
// added here too, or changes to it go unnoticed.
bool VelmoraSoundParameters::operator== (const VelmoraSoundParameters& o) const noexcept
{
    return velocityRange == o.velocityRange && playbackRange == o.playbackRange && loopMode == o.loopMode
        && loopRange == o.loopRange && gain == o.gain && pan == o.pan && tune == o.tune && fade == o.fade
        && oneShot == o.oneShot && fadeInSeconds == o.fadeInSeconds && fadeOutSeconds == o.fadeOutSeconds
        && pitchShift == o.pitchShift;
}

//==============================================================================
VelmoraSound::VelmoraSound (int index, SoundID id, const juce::String& soundName, juce::AudioFormatReader& source,
                            const NoteSet& notes, const NoteSet& velocities, int midiNoteForNormalPitch,
                            double attackTimeSecs, double releaseTimeSecs, double maxSampleLengthSeconds,
                            float offset, bool shouldBeReversed)
    : soundIndex (index),
      soundID (id),
      name (soundName),
      sourceSampleRate (source.sampleRate),
      midiNotes (notes),
      velocityRange (velocities),
      midiRootNote (midiNoteForNormalPitch),
      pitchOffset (offset)
{
    const auto numChannels = std::min (2, (int) source.numChannels);

    // A source without a rate, samples or channels leaves `data` null and `length` 0, so users of
    // the audio must expect a null buffer.
    if (source.sampleRate > 0.0 && source.lengthInSamples > 0 && numChannels > 0)
    {
        // The cap keeps one sound from holding more than maxSampleLengthSeconds of audio.
        const auto cap = (juce::int64) (maxSampleLengthSeconds * source.sampleRate);
        // At 44,100 Hz a cap of 10 seconds allows 441,000 samples. The upper limit leaves room for
        // the guard samples, so adding them below cannot overflow an int.
        length = (int) std::clamp<juce::int64> (std::min (source.lengthInSamples, cap), 0,
                                                std::numeric_limits<int>::max() - numGuardSamples);

        data = std::make_unique<juce::AudioBuffer<float>> (numChannels, length + numGuardSamples);
        data->clear();
        source.read (data.get(), 0, length + numGuardSamples, 0, true, true);

        // Done after the read and over `length` samples only, so the guard samples keep their
        // place behind the audio.
        if (shouldBeReversed)
            reverse();

        adsrParams.attack = (float) attackTimeSecs;
        adsrParams.release = (float) releaseTimeSecs;
    }

    // Seeds both sides of the hand-off, so getPublishedSettings() and a reversed copy have valid
    // keys and root note even before the first publishSettings().
    published.keys = midiNotes;
    published.velocities = velocityRange;
    published.rootNote = midiRootNote;
    published.rrGroup = rrGroup;
    current = published;
}

VelmoraSound::VelmoraSound (const VelmoraSound& other, bool reverseAudio)
    : soundIndex (other.soundIndex),
      soundID (other.soundID),
      name (other.name),
      sourceSampleRate (other.sourceSampleRate),
      length (other.length),
      pitchOffset (other.pitchOffset),
      reversed (other.reversed)
{
    // A deep copy: voices may still be reading the other sound's buffer, so only this one may be
    // reversed.
    if (other.data != nullptr)
        data = std::make_unique<juce::AudioBuffer<float>> (*other.data);

    if (reverseAudio)
        reverse();

    // The audio-thread copies of `other` may be in use: start from what was last handed over.
    published = other.published;
    takeSettings (published);
}

VelmoraSound::~VelmoraSound() = default;

VelmoraSound::Ptr VelmoraSound::createReversedCopy() const
{
    return new VelmoraSound (*this, true);
}

bool VelmoraSound::appliesToNote (int midiNoteNumber)
{
    // The bounds are tested first because the bitset's index operator does not check them.
    return midiNoteNumber >= 0 && midiNoteNumber < 128 && midiNotes[(size_t) midiNoteNumber];
}

bool VelmoraSound::appliesToNoteTrigger (int midiNoteNumber, float velocity) const noexcept
{
    // Truncates instead of rounding: 0.5 gives 63.5 and so bit 63, and 1.0 gives bit 127.
    const auto velocityIndex = (int) (velocity * 127.0f);

    return midiNoteNumber >= 0 && midiNoteNumber < 128 && midiNotes[(size_t) midiNoteNumber]
        && velocityIndex >= 0 && velocityIndex < 128 && velocityRange[(size_t) velocityIndex];
}

void VelmoraSound::reverse() noexcept
{
    if (data == nullptr)
        return;

    for (int ch = 0; ch < data->getNumChannels(); ++ch)
    {
        auto* samples = data->getWritePointer (ch);
        std::reverse (samples, samples + length);
    }

    // Toggled, not set, so reversing a reversed copy marks it as running forwards again.
    reversed = ! reversed;
}

void VelmoraSound::applyEnvelope (const kvo::ADSRParameters& preset) noexcept
{
    // Computed from the preset's values, not from the previous result, so repeated calls do not
    // compound. A preset attack of 0.2 with a factor of 0.5 gives 0.1 every time.
    adsrParams.attack = preset.attack * attackScale;
    adsrParams.decay = preset.decay * decayScale;
    adsrParams.sustain = preset.sustain * sustainScale;
    adsrParams.release = preset.release * releaseScale;
}

void VelmoraSound::publishSettings (const VelmoraSoundSettings& settings) noexcept
{
    // The message thread keeps its own copy, because the buffer handed over belongs to the audio
    // thread's side after publish().
    published = settings;
    handOff.getWriteBuffer() = settings;
    handOff.publish();
}

bool VelmoraSound::applyPublishedSettings() noexcept
{
    if (! handOff.acquireLatest())
        return false;

    current = handOff.getReadBuffer();
    // The layer's values may have moved on since publishing, so its share is worked out afresh
    // before the voices' fields are filled. The scaled envelope is not recomputed here; that takes
    // a call to applyEnvelope().
    current.applyLayer();
    takeSettings (current);
    return true;
}

void VelmoraSound::refreshLayerShare() noexcept
{
    if (current.layer == nullptr)
        return;

    current.applyLayer();
    takeSettings (current);
}

void VelmoraSound::takeSettings (const VelmoraSoundSettings& s) noexcept
{
    // refreshLayerShare() passes `current` itself, which makes this a harmless self-assignment.
    current = s;
    midiNotes = s.keys;
    velocityRange = s.velocities;
    midiRootNote = s.rootNote;
    rrGroup = s.rrGroup;
    soundParams = s.params;
    attackScale = s.attackScale;
    decayScale = s.decayScale;
    sustainScale = s.sustainScale;
    releaseScale = s.releaseScale;
}

//==============================================================================
void VelmoraSoundSettings::applyLayer() noexcept
{
    if (layer == nullptr)
        return;

    const auto layerGainDb = layer->getLayerGain();
    const auto layerGain = layerGainDb <= -100.0f ? 0.0f : juce::Decibels::decibelsToGain (layerGainDb, -1000.0f);

    // Built from the sample's separate share, never from the previous `params`, so it can run any
    // number of times without the layer's part piling up.
    params.gain = sampleGain * layerGain;
    // Sample and layer pan add up, are limited, then mapped to 0 .. 1: -20 and 50 give 30, hence
    // 130 / 200 = 0.65, while 80 and 60 are held at 100 and give 1.
    params.pan = (juce::jlimit (-100.0f, 100.0f, samplePan + layer->getLayerPan()) + 100.0f) / 200.0f;
    params.pitchShift = layer->getPitchShiftCopy();

    attackScale = layer->getAttackPctNorm();
    decayScale = layer->getDecayPctNorm() * sampleDecayScale;
    sustainScale = layer->getSustainPctNorm() * sampleSustainScale;
    releaseScale = layer->getReleasePctNorm();
}

// Adds to the bits already set and clears none. The range's end is included, unlike the usual
// juce::Range convention, and parts outside 0 .. 127 are cut off.
void VelmoraSound::setRange (NoteSet& set, juce::Range<int> range) noexcept
{
    const auto start = std::max (0, range.getStart());
    const auto end = std::min (127, range.getEnd());

    for (int i = start; i <= end; ++i)
        set.set ((size_t) i);
}

juce::Range<int> VelmoraSound::getAsRange (const NoteSet& set) noexcept
{
    int first = -1, last = -1;

    for (int i = 0; i < 128; ++i)
    {
        if (set[(size_t) i])
        {
            if (first < 0)
                first = i;
            last = i;
        }
    }

    // The end is the last set bit itself, matching setRange(). Gaps are lost: a set with only 10
    // and 20 comes back as 10 to 20.
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last);
}
