// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synth/MultiOscSynthVoice.h"
#include "Synth/VelmoraSynthVoice.h"
#include "Support/AllocationCounter.h"
#include "SynthTestRig.h"

#include <gtest/gtest.h>

namespace VelmoraSynthVoiceTests
{
using Velmora::Testing::NoteEvent;
using Rig = Velmora::Testing::SynthRig<VelmoraSynthVoice, VelmoraSynthSound>;

namespace
{
    // Takes a half-open range [from, to), while getMagnitude wants a start and a length.
    float peakOf (const juce::AudioBuffer<float>& b, int channel, int from, int to)
    {
        return b.getMagnitude (channel, from, to - from);
    }
}

TEST (VelmoraSynthVoice, PitchOfRenderedNotes)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        // Octaves from 55 Hz to 1760 Hz, so an error in the step per sample shows at both ends of
        // the range.
        for (int note : { 33, 45, 57, 69, 81, 93 })
        {
            SCOPED_TRACE (testing::Message() << "note " << note << " at " << rate);
            Rig rig (rate, 2);
            const int length = (int) rate;
            const auto out = rig.render (1, length, { { 0, note, 1.0f } });

            const auto expected = juce::MidiMessage::getMidiNoteInHertz (note);
            // Measuring starts after the first tenth of a second, once the attack is well under
            // way.
            const auto measured = Velmora::Testing::measureFrequency (out.getReadPointer (0), length / 10, length, rate);
            EXPECT_NEAR (measured, expected, expected * 1.0e-3);
        }
    }
}

TEST (VelmoraSynthVoice, EnvelopeShapesTheNoteAndEndsTheVoice)
{
    struct Case
    {
        const char* label;
        double rate;
        // Empty braces in the table keep the defaults of the parameter struct, so the first case
        // reads its expected sustain and release from there.
        kvo::ADSRParameters adsr;
        float velocity;
    };

    const Case cases[] = {
        { "default envelope at 44.1 kHz", 44100.0, {}, 1.0f },
        { "half sustain, soft note", 44100.0, { 0.01f, 0.05f, 0.5f, 0.2f }, 0.5f },
        { "96 kHz keeps times in seconds", 96000.0, { 0.01f, 0.05f, 0.5f, 0.2f }, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The rig starts at 44.1 kHz in every case, so the 96 kHz row also goes through a rate
        // change before the envelope is set.
        Rig rig (44100.0, 1);
        // As the engine does: the rate, then the envelope times, which the voice counts at it.
        rig.synth.setCurrentPlaybackSampleRate (c.rate);
        rig.voices[0]->setAdsrParameters (c.adsr);

        const int noteOff = (int) (0.5 * c.rate);
        // Renders 0.1 s beyond the nominal release, so that the end of the sound lies inside the
        // buffer and the voice has time to finish.
        const int total = noteOff + (int) ((c.adsr.release + 0.1) * c.rate);
        const auto out = rig.render (1, total, { { 0, 69, c.velocity }, { noteOff, 69, 0.0f } });

        // Sustain: the oscillator's half amplitude times sustain times velocity.
        EXPECT_NEAR (peakOf (out, 0, noteOff / 2, noteOff), 0.5f * c.adsr.sustain * c.velocity, 0.01f);
        // Attack: the first milliseconds are quieter than the sustained note.
        EXPECT_LT (peakOf (out, 0, 0, (int) (0.001 * c.rate)), 0.5f * c.velocity * 0.25f);

        // The release segment is timed from full level; from a lower sustain it ends a little earlier.
        const auto releaseSamples = c.adsr.release * c.rate;
        // For the half sustain at 44.1 kHz the note-off is at 22050 and the release lasts 8820
        // samples, so the end must fall between 29547 and 30872.
        const auto end = Velmora::Testing::endOfSound (out, 0);
        EXPECT_GE (end, noteOff + 0.85 * releaseSamples);
        EXPECT_LE (end, noteOff + releaseSamples + 2);
        EXPECT_FALSE (rig.anyVoiceActive());
    }
}

TEST (VelmoraSynthVoice, FmModeIsSilentWhileTheEnvelopeRuns)
{
    Rig rig (44100.0, 1);
    rig.voices[0]->setSynthesisMode (VelmoraSynthVoice::fm);

    auto out = rig.render (2, 22050, { { 0, 60, 1.0f } });
    EXPECT_EQ (out.getMagnitude (0, 22050), 0.0f);
    // The voice is still busy, so the silence above comes from the mode and not from a note that
    // never started or has already ended.
    EXPECT_TRUE (rig.voices[0]->isVoiceActive());

    // 10000 samples are about 0.23 s, more than twice the release, so the voice must have freed
    // itself by the end even though it made no sound.
    out = rig.render (2, 10000, { { 0, 60, 0.0f } });
    EXPECT_EQ (out.getMagnitude (0, 10000), 0.0f);
    EXPECT_FALSE (rig.voices[0]->isVoiceActive()); // released after the default 0.1 s
}

TEST (VelmoraSynthVoice, HardStopSilencesAtOnce)
{
    Rig rig (44100.0, 1);
    rig.render (1, 4410, { { 0, 60, 1.0f } });
    ASSERT_TRUE (rig.voices[0]->isVoiceActive());

    // Channel 0 addresses all channels, and false forbids a tail-off, so the voice has to end
    // inside this call without playing its release.
    rig.synth.allNotesOff (0, false);
    EXPECT_FALSE (rig.voices[0]->isVoiceActive());
    const auto out = rig.render (1, 1000, {});
    EXPECT_EQ (out.getMagnitude (0, 1000), 0.0f);
}

TEST (VelmoraSynthVoice, PlaysOnlyItsOwnSoundOnEveryChannel)
{
    VelmoraSynthVoice voice;
    VelmoraSynthSound own;
    MultiOscSynthSound other;
    EXPECT_TRUE (voice.canPlaySound (&own));
    // The synthesiser asks this before it gives a note to a voice, so a wrong answer would let one
    // kind of voice play the other's sound.
    EXPECT_FALSE (voice.canPlaySound (&other));

    Rig rig (48000.0, 1);
    rig.voices[0]->setWaveform (1);
    const auto out = rig.render (3, 4800, { { 100, 64, 0.8f } });
    // Without this check the comparisons below would also pass on a silent buffer.
    ASSERT_GT (out.getMagnitude (0, 4800), 0.1f);
    for (int i = 0; i < 4800; ++i)
    {
        // Compared exactly: each channel must receive the same computed sample, not one from an
        // oscillator that was advanced again per channel.
        ASSERT_EQ (out.getSample (1, i), out.getSample (0, i));
        ASSERT_EQ (out.getSample (2, i), out.getSample (0, i));
    }
    // The arguments are channel, start and length: the 100 samples before the event must stay
    // untouched although they belong to the same block.
    EXPECT_EQ (out.getMagnitude (0, 0, 100), 0.0f); // nothing before the note-on
}

TEST (VelmoraSynthVoice, RenderingAllocatesNothing)
{
    Rig rig (48000.0, 8);
    juce::AudioBuffer<float> out (2, 256);
    juce::MidiBuffer midi;
    // Reserved ahead of the counter, like the audio buffer, so that the test's own containers do
    // not add to the count.
    midi.ensureSize (1024);

    Velmora::Testing::ScopedAllocationCounter counter;

    for (int block = 0; block < 400; ++block)
    {
        midi.clear();
        // A note starts every 2560 samples while its release alone takes 4800, so tails overlap
        // and several voices are rendering at once.
        if (block % 10 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 37, 0.7f), 13);
        if (block % 10 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block - 5) % 37), 200);

        for (auto* v : rig.voices)
        {
            // Integer division gives each of the waveforms 0 to 3 a run of 100 blocks, with the
            // switches falling while voices sound.
            v->setWaveform (block / 100);
            v->setAdsrParameters ({ 0.005f, 0.05f, 0.6f, 0.1f });
        }

        out.clear();
        rig.synth.renderNextBlock (out, midi, 0, 256);
    }

    EXPECT_EQ (counter.getCount(), 0u);
}
}
