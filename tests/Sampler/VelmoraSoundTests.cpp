// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/VelmoraSound.h"
#include "Sampler/SamplerTestSupport.h"

#include <gtest/gtest.h>

namespace VelmoraSoundTests
{
using namespace Velmora::Testing;

namespace
{
    // Tests of a sampler sound on its own: how it takes audio from a reader, which keys and
    // velocities it answers to, and how new settings reach it. Generated signals go through an
    // in-memory float WAV, so samples can be compared exactly, and makeSound() supplies the fixed
    // construction values that later checks rely on. Published settings pass through two steps,
    // publishing and then applying, and the last test checks the sound's answers before and after
    // the second.
    VelmoraSound::NoteSet rangeSet (int start, int end)
    {
        VelmoraSound::NoteSet set;
        VelmoraSound::setRange (set, { start, end });
        return set;
    }

    VelmoraSound::Ptr makeSound (const juce::AudioBuffer<float>& audio, double rate, bool reversed = false,
                                 double maxSeconds = 10.0)
    {
        // The reader lives only until this function returns, so the tests also depend on the sound
        // having copied its audio by then.
        auto reader = makeReader (audio, rate);
        return new VelmoraSound (0, { 1, 2 }, "test", *reader, rangeSet (0, 127), rangeSet (0, 127), 60, 0.1, 0.1,
                                 maxSeconds, 0.0f, reversed);
    }

    juce::AudioBuffer<float> ramp (int channels, int numSamples)
    {
        // Starting at 1 keeps every sample non-zero, so a zero in a result can only be silence
        // that was filled in. The negated second channel shows up swapped channels.
        return makeSignal (channels, numSamples, [] (int ch, int i) { return (float) (i + 1) * (ch == 0 ? 1.0f : -1.0f) / 4096.0f; });
    }
}

TEST (VelmoraSound, KeepsAtMostTheLengthLimitPlusGuardSamples)
{
    struct Case { const char* label; double seconds; double rate; int channels; int expectedLength; int expectedChannels; };
    const Case cases[] = {
        { "12 s at 48 kHz stops at 10 s", 12.0, 48000.0, 1, 480000, 1 },
        { "short stereo file whole", 0.5, 44100.0, 2, 22050, 2 },
        { "three channels keep two", 0.1, 8000.0, 3, 800, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // 12 s at 48 kHz is 576000 samples, of which the 10 s limit leaves 480000.
        const auto total = (int) (c.seconds * c.rate);
        auto sound = makeSound (makeSignal (c.channels, total, [] (int, int i) { return (float) (i % 100) / 100.0f; }), c.rate);

        EXPECT_EQ (sound->getLength(), c.expectedLength);
        ASSERT_NE (sound->getAudioData(), nullptr);
        EXPECT_EQ (sound->getAudioData()->getNumChannels(), c.expectedChannels);
        // The buffer is longer than getLength() says: the guard samples follow the audio and are
        // not counted in the length.
        EXPECT_EQ (sound->getAudioData()->getNumSamples(), c.expectedLength + VelmoraSound::numGuardSamples);
        EXPECT_DOUBLE_EQ (sound->getSourceSampleRate(), c.rate);
        EXPECT_FLOAT_EQ (sound->getEnvelopeParameters().attack, 0.1f);
        EXPECT_FLOAT_EQ (sound->getEnvelopeParameters().release, 0.1f);
    }
}

TEST (VelmoraSound, GuardSamplesAreTheFilesNextSamplesOrSilence)
{
    auto cut = makeSound (ramp (1, 1000), 1000.0, false, 0.5); // 500 kept, guard from the file
    EXPECT_FLOAT_EQ (cut->getAudioData()->getSample (0, 500), 501.0f / 4096.0f);

    // The file ends at 100, so there is nothing to copy into the guard and it must be zero.
    auto whole = makeSound (ramp (1, 100), 1000.0);
    for (int i = 100; i < 104; ++i)
        EXPECT_EQ (whole->getAudioData()->getSample (0, i), 0.0f);
}

TEST (VelmoraSound, ReversalFlipsTheAudioButNotTheGuardSamples)
{
    const auto audio = ramp (2, 100);
    auto reversed = makeSound (audio, 1000.0, true);
    const auto* data = reversed->getAudioData();

    EXPECT_TRUE (reversed->isReversed());
    EXPECT_FLOAT_EQ (data->getSample (0, 0), audio.getSample (0, 99));
    EXPECT_FLOAT_EQ (data->getSample (1, 99), audio.getSample (1, 0));
    // Had the guard been flipped along with the audio, its zeros would now stand at the front and
    // sample 0 would be silent.
    EXPECT_EQ (data->getSample (0, 100), 0.0f);

    auto back = reversed->createReversedCopy();
    EXPECT_FALSE (back->isReversed());

    // Reversing twice only moves samples, so the result is compared exactly, guard included.
    for (int i = 0; i < 104; ++i)
        ASSERT_EQ (back->getAudioData()->getSample (1, i), i < 100 ? audio.getSample (1, i) : 0.0f) << i;

    // The copy is a new sound: the one voices may be reading keeps its order.
    EXPECT_FLOAT_EQ (data->getSample (0, 0), audio.getSample (0, 99));
}

TEST (VelmoraSound, ReaderWithoutLengthGivesNoAudio)
{
    auto sound = makeSound (juce::AudioBuffer<float> (1, 0), 44100.0);
    // Code that reads a sound has to expect a null pointer here, not an empty buffer.
    EXPECT_EQ (sound->getAudioData(), nullptr);
    EXPECT_EQ (sound->getLength(), 0);
}

TEST (VelmoraSound, VelocityZonesAreInclusiveOnTheScaledVelocity)
{
    auto reader = makeReader (ramp (1, 10), 1000.0);
    // Lives on the stack although sounds are reference counted: no Ptr may refer to it, or
    // releasing that Ptr would delete it.
    VelmoraSound sound (0, { 0, 0 }, "zone", *reader, rangeSet (60, 60), rangeSet (64, 127), 60, 0.1, 0.1, 10.0, 0.0f);

    struct Case { int note; float velocity; bool expected; };
    const Case cases[] = {
        { 60, 1.0f, true },            // 127 is the last index
        { 60, 64.0f / 127.0f, true },  // lower edge
        { 60, 63.9f / 127.0f, false },
        { 61, 1.0f, false },
        { 60, 0.0f, false },
    };

    // 63.9 misses a zone that starts at 64, so the scaled velocity must not be rounded to the
    // nearest step.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.note) + " @ " + juce::String (c.velocity));
        EXPECT_EQ (sound.appliesToNoteTrigger (c.note, c.velocity), c.expected);
    }
}

TEST (VelmoraSound, RangeHelpers)
{
    // Both ends belong to the set, unlike the usual juce::Range: 5 to 5 holds one note, and -10 to
    // 300 is cut to 0 to 127, which is 128 notes.
    EXPECT_EQ (VelmoraSound::getAsRange (rangeSet (10, 20)), juce::Range<int> (10, 20));
    EXPECT_EQ (rangeSet (5, 5).count(), 1u);
    EXPECT_EQ (rangeSet (-10, 300).count(), 128u);
    EXPECT_TRUE (VelmoraSound::getAsRange ({}).isEmpty());
}

TEST (VelmoraSound, PublishedSettingsReachTheAudioSideAsAWhole)
{
    auto sound = makeSound (ramp (1, 10), 1000.0);
    // With nothing published there is nothing to take, which the return value reports.
    EXPECT_FALSE (sound->applyPublishedSettings());

    VelmoraSoundSettings settings;
    settings.keys = rangeSet (48, 50);
    settings.velocities = rangeSet (0, 10);
    settings.rootNote = 48;
    settings.rrGroup = 3;
    settings.params.gain = 0.25f;
    settings.attackScale = 0.5f;
    settings.decayScale = 0.25f;
    sound->publishSettings (settings);

    EXPECT_TRUE (sound->appliesToNote (60)); // not yet taken
    EXPECT_TRUE (sound->applyPublishedSettings());
    EXPECT_FALSE (sound->appliesToNote (60));
    // Key 49 lies in 48 to 50 and velocity 5 in 0 to 10, so both new sets are in force together.
    EXPECT_TRUE (sound->appliesToNoteTrigger (49, 5.0f / 127.0f));
    EXPECT_EQ (sound->getMidiRootNote(), 48);
    EXPECT_EQ (sound->getRRGroup(), 3);
    EXPECT_FLOAT_EQ (sound->getSampleParameters().gain, 0.25f);

    // The scales multiply the times: attack 0.2 * 0.5 = 0.1 and decay 1.0 * 0.25 = 0.25. Sustain
    // passes unchanged.
    sound->applyEnvelope ({ 0.2f, 1.0f, 0.8f, 0.3f });
    EXPECT_FLOAT_EQ (sound->getEnvelopeParameters().attack, 0.1f);
    EXPECT_FLOAT_EQ (sound->getEnvelopeParameters().decay, 0.25f);
    EXPECT_FLOAT_EQ (sound->getEnvelopeParameters().sustain, 0.8f);

    // A reversed copy carries the settings last handed over.
    auto copy = sound->createReversedCopy();
    EXPECT_EQ (copy->getMidiRootNote(), 48);
    EXPECT_FALSE (copy->appliesToNote (60));
}
}
