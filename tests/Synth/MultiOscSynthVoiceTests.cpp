// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synth/MultiOscSynthVoice.h"
#include "Support/AllocationCounter.h"
#include "SynthTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

namespace MultiOscSynthVoiceTests
{
using Velmora::Testing::NoteEvent;
using Velmora::Testing::measureFrequency;
using Rig = Velmora::Testing::SynthRig<MultiOscSynthVoice, MultiOscSynthSound>;

namespace
{
    // The value setVoiceMode takes for the mode in which a key pressed while another is held joins
    // the sounding note; the glide tests contrast it with mode 1.
    constexpr int legato = 2;

    // Equal temperament around note 69 at 440 Hz: each 12 notes double the result, so hz (57) is
    // 220 and hz (81) is 880.
    double hz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

    /** Square wave (table) at full level, envelope 0/0/1/0: the output is the oscillator
        value times velocity times master level. */
    void plainSquare (MultiOscSynthVoice& v)
    {
        // With zero attack, zero decay and full sustain, the envelope stays at 1 for as long as
        // the key is held, so the sign and size of a sample come from the oscillator alone.
        v.setWaveform (2);
        v.setADSR (0.0f, 0.0f, 1.0f, 0.0f);
    }
}

TEST (MultiOscSynthVoice, PitchForNotesAndDetunes)
{
    struct Case
    {
        int type;
        int note;
        float detune;
        double expectedHz;
    };

    // Note and detune are added first and the sum is then cut to a whole note: 50 + 1.1 = 51.1
    // plays note 51, and 81 - 12 = 69 plays 440 Hz. The rows with fractions tell truncation of the
    // sum from rounding or from a continuous detune.
    const Case cases[] = {
        { 0, 69, 0.0f, 440.0 },
        { 0, 60, 0.0f, hz (60) },
        { 0, 60, 0.7f, hz (60) }, // whole semitones: 60.7 truncates to 60
        { 0, 60, 1.5f, hz (61) },
        { 0, 60, -0.5f, hz (59) }, // 59.5 truncates to 59
        { 0, 81, -12.0f, 440.0 },
        { 0, 33, 0.25f, hz (33) },
        { 1, 57, 0.0f, 220.0 },
        { 2, 76, 0.0f, hz (76) },
        { 3, 50, 1.1f, hz (51) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << ", note " << c.note << ", detune " << c.detune);
        // A new rig for each case, so no phase, envelope or detune carries over from the one
        // before.
        Rig rig (48000.0, 1);
        rig.voices[0]->setWaveform (c.type);
        rig.voices[0]->setDetune (c.detune);

        const auto out = rig.render (1, 48000, { { 0, c.note, 1.0f } });
        // The first 4800 samples (0.1 s) are left out so that the start of the note cannot disturb
        // the crossings. The tolerance of 0.1 % is far below the 6 % between neighbouring
        // semitones, so a wrong truncation fails.
        EXPECT_NEAR (measureFrequency (out.getReadPointer (0), 4800, 48000, 48000.0), c.expectedHz, c.expectedHz * 1.0e-3);
    }
}

TEST (MultiOscSynthVoice, OscillatorsSumAtTheirLevels)
{
    Rig rig (48000.0, 1);
    auto& v = *rig.voices[0];
    v.addOscillator (2, 0.25f, 0.0f, 0.5f);
    v.addOscillator (2, 0.5f, 12.0f, 0.5f); // an octave up: the pair spans 0.75 down to -0.75
    v.setADSR (0.0f, 0.0f, 1.0f, 0.0f);
    // At full master level and velocity 1 the sums can be read straight from the output, without
    // scaling the expected values.
    v.setLevel (1.0f);

    const auto out = rig.render (1, 4800, { { 0, 57, 1.0f } });
    // Rounding to hundredths folds tiny float differences into one entry, so each plateau of the
    // summed squares appears in the set as a single value.
    std::set<float> levels;
    for (int i = 0; i < 4800; ++i)
        levels.insert (std::round (out.getSample (0, i) * 100.0f) / 100.0f);

    // The four sign combinations of 0.25 and 0.5: both high gives 0.75, only the louder one high
    // gives 0.25, only the quieter one high gives -0.25, and both low gives -0.75. All four occur
    // because the second oscillator flips twice as often as the first.
    for (float expected : { 0.75f, 0.25f, -0.25f, -0.75f })
        EXPECT_EQ (levels.count (expected), 1u) << expected;
}

TEST (MultiOscSynthVoice, PulseWidthSetsTheDutyCycle)
{
    // The last width, 1.5, is out of range on purpose: it must behave like the upper limit of
    // 0.99.
    for (float pw : { 0.1f, 0.25f, 0.5f, 0.8f, 1.5f })
    {
        SCOPED_TRACE (pw);
        Rig rig (48000.0, 1);
        plainSquare (*rig.voices[0]);
        rig.voices[0]->setPulseWidth (pw);

        // Note 45 is 110 Hz, so a cycle has about 436 samples. An edge that lands one sample off
        // shifts the measured duty by only about 0.002, well inside the tolerance of 0.01.
        const auto out = rig.render (1, 48000, { { 0, 45, 1.0f } });
        int positive = 0;
        // Only the sign is counted, so the master level does not matter here. For a width of 0.25,
        // about 12000 of the 48000 samples should be positive.
        for (int i = 0; i < 48000; ++i)
            positive += out.getSample (0, i) > 0.0f ? 1 : 0;

        EXPECT_NEAR (positive / 48000.0, std::clamp (pw, 0.01f, 0.99f), 0.01);
    }
}

TEST (MultiOscSynthVoice, ZeroTimesCompleteInOneSampleEach)
{
    Rig rig (48000.0, 1);
    auto& v = *rig.voices[0];
    v.setWaveform (2);
    // Sustain differs from the attack peak of 1.0, so the end of the attack and the end of the
    // decay can be told apart in the output.
    v.setADSR (0.0f, 0.0f, 0.5f, 0.0f);
    v.setLevel (1.0f);

    // At 110 Hz the square holds its first half cycle for about 218 samples, so these four samples
    // show the envelope directly.
    auto out = rig.render (1, 4, { { 0, 45, 1.0f } });
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f); // attack done in the first sample
    EXPECT_FLOAT_EQ (out.getSample (0, 1), 0.5f); // decay done in the second
    EXPECT_FLOAT_EQ (out.getSample (0, 3), 0.5f);

    // Velocity 0 makes the rig send a note-off. With a release of zero the first sample is already
    // silent and the voice is free again.
    out = rig.render (1, 4, { { 0, 45, 0.0f } });
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    EXPECT_FALSE (v.isVoiceActive());
}

TEST (MultiOscSynthVoice, EnvelopeSettlesAtTheSustainLevel)
{
    struct Case
    {
        float attack, decay, sustain, release;
    };

    // The longest attack and decay together take 0.12 s, or 5760 samples, so the 24000 samples
    // rendered below end well inside the sustain. The case with sustain 0 checks that a held note
    // can rest at silence.
    for (const auto& c : { Case { 0.001f, 0.01f, 0.4f, 0.05f }, Case { 0.02f, 0.1f, 0.0f, 0.01f }, Case { 0.0f, 0.05f, 0.9f, 0.2f } })
    {
        SCOPED_TRACE (c.sustain);
        Rig rig (48000.0, 1);
        auto& v = *rig.voices[0];
        v.setWaveform (0);
        v.setADSR (c.attack, c.decay, c.sustain, c.release);

        rig.render (1, 24000, { { 0, 60, 1.0f } });
        // Short blocks of an odd length check that the sustain level neither drifts nor depends on
        // where a block ends.
        for (int block = 0; block < 20; ++block)
        {
            rig.render (1, 7, {});
            ASSERT_FLOAT_EQ (v.getEnvelope().envelope, c.sustain);
        }

        const auto tail = rig.render (1, 48000, { { 0, 60, 0.0f } });
        // The release falls at the slope that would take full level to zero in the release time,
        // so a lower sustain ends sooner: 0.4 * 0.05 s * 48000 gives 960 samples. The 2 extra
        // samples allow for rounding.
        EXPECT_LE (Velmora::Testing::endOfSound (tail, 0), (int) (c.sustain * c.release * 48000.0f) + 2);
        EXPECT_FALSE (v.isVoiceActive());
    }
}

TEST (MultiOscSynthVoice, EnvelopeTimesSurviveARateChange)
{
    Rig rig (44100.0, 1);
    auto& v = *rig.voices[0];
    v.setWaveform (0);
    v.setADSR (0.1f, 0.0f, 1.0f, 0.1f);
    // The rate changes after the envelope was set, and that order is the point of the test. The
    // attack must now last 8820 samples, so 4410 reach the middle; still counted at 44.1 kHz, it
    // would already be complete.
    rig.synth.setCurrentPlaybackSampleRate (88200.0);

    rig.render (1, 4410, { { 0, 60, 1.0f } });
    EXPECT_NEAR (v.getEnvelope().envelope, 0.5f, 0.01f); // halfway through a 0.1 s attack at 88.2 kHz
}

TEST (MultiOscSynthVoice, GlideReachesItsTarget)
{
    constexpr double rate = 48000.0;
    Rig rig (rate, 1);
    auto& v = *rig.voices[0];
    v.setWaveform (0);
    v.setADSR (0.001f, 0.0f, 1.0f, 0.05f);
    v.setVoiceMode (legato, 0.05f);

    // Position of the second note-on, half a second in. The first key gets no note-off, so the
    // notes overlap, which legato needs in order to glide.
    const int second = 24000;
    const auto out = rig.render (1, second + 48000, { { 0, 57, 1.0f }, { second, 69, 1.0f } });
    const auto* data = out.getReadPointer (0);

    EXPECT_NEAR (measureFrequency (data, 2400, second, rate), 220.0, 0.3);
    // These 1200 samples are 25 ms, within the 50 ms set for the glide. The bounds below rule out
    // both a pitch that has not left 220 Hz and one that has jumped to 440 Hz.
    const auto early = measureFrequency (data, second, second + 1200, rate);
    EXPECT_GT (early, 230.0);
    EXPECT_LT (early, 400.0);
    EXPECT_NEAR (measureFrequency (data, second + 24000, second + 48000, rate), 440.0, 0.5);
}

TEST (MultiOscSynthVoice, WithoutGlideOrOutsideLegatoThePitchJumps)
{
    // Each pair lacks one of the two conditions for a glide: legato with no glide time, then a
    // glide time in another mode.
    for (auto [mode, glide] : { std::pair { legato, 0.0f }, std::pair { 1, 0.2f } })
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode << ", glide " << glide);
        Rig rig (48000.0, 1);
        auto& v = *rig.voices[0];
        v.setWaveform (0);
        v.setVoiceMode (mode, glide);

        const auto out = rig.render (1, 12000, { { 0, 57, 1.0f }, { 6000, 69, 1.0f } });
        // The window opens exactly at the second note-on and lasts 25 ms. A glide of 0.2 s would
        // still be well below 440 Hz here.
        EXPECT_NEAR (measureFrequency (out.getReadPointer (0), 6000, 7200, 48000.0), 440.0, 1.0);
    }
}

TEST (MultiOscSynthVoice, LegatoJoinsHeldNotesAndRestartsAfterARelease)
{
    Rig rig (48000.0, 1);
    auto& v = *rig.voices[0];
    v.setWaveform (0);
    // The release of 0.5 s is long enough for the voice to be still fading 4800 samples (0.1 s)
    // after the last key goes up, which the second half of the test depends on.
    v.setADSR (0.01f, 0.0f, 1.0f, 0.5f);
    v.setVoiceMode (legato, 0.0f);

    // Held: the second key joins the running envelope (no new attack from the current level).
    rig.render (1, 4800, { { 0, 60, 1.0f } });
    rig.render (1, 4800, { { 0, 64, 1.0f } });
    EXPECT_FLOAT_EQ (v.getEnvelope().envelope, 1.0f);
    rig.render (1, 100, { { 0, 60, 0.0f } }); // the first key is no longer the voice's note
    EXPECT_TRUE (v.getEnvelope().isGateOn);

    // Released, then a new key during the release tail: the key sounds for as long as it is held.
    rig.render (1, 4800, { { 0, 64, 0.0f } });
    ASSERT_TRUE (v.isVoiceActive());
    const auto out = rig.render (1, 96000, { { 0, 67, 1.0f } });
    // This stretch begins almost two seconds after the key went down, far beyond the 0.5 s
    // release, so a key that had merely joined the fading envelope would be silent by now.
    EXPECT_GT (out.getMagnitude (0, 90000, 6000), 0.45f);
    EXPECT_NEAR (measureFrequency (out.getReadPointer (0), 48000, 96000, 48000.0), hz (67), 0.5);
}

TEST (MultiOscSynthVoice, VolumeLfoKeepsItsPhaseAcrossBlocks)
{
    // The host sets the LFO before every block; a square LFO at 2 Hz on the volume must still
    // silence the note for half of each cycle.
    Rig rig (48000.0, 1);
    auto& v = *rig.voices[0];
    v.setWaveform (0);

    // Half a cycle at 2 Hz is 12000 samples, or about 47 blocks of 256. If setLfo restarted the
    // phase on each call, the LFO would never reach its other half.
    const auto out = rig.render (1, 48000, { { 0, 69, 1.0f } }, 256, [&v] { v.setLfo (2, 2.0f, 1.0f, 4); });

    int silentWindows = 0, loudWindows = 0;
    // A window of 480 samples holds more than four cycles of the 440 Hz note, so a loud window is
    // sure to contain a peak. There are 100 windows, hence about 50 of each kind.
    for (int start = 0; start < 48000; start += 480)
    {
        const auto peak = out.getMagnitude (0, start, 480);
        silentWindows += peak < 1.0e-6f ? 1 : 0;
        loudWindows += peak > 0.2f ? 1 : 0;
    }

    EXPECT_NEAR (silentWindows, 50, 3);
    EXPECT_NEAR (loudWindows, 50, 3);
}

TEST (MultiOscSynthVoice, PitchLfoBendsBySemitones)
{
    // A square LFO at 1 Hz, full depth: one semitone up for half a second, then one down.
    Rig rig (48000.0, 1);
    rig.voices[0]->setWaveform (0);
    // The arguments are shape, rate in Hz, depth and target. Target 1 is the pitch; other tests
    // here use 2 for the pan and 4 for the volume.
    rig.voices[0]->setLfo (2, 1.0f, 1.0f, 1);
    const auto out = rig.render (1, 48000, { { 0, 69, 1.0f } });

    // Both windows keep clear of the flip at sample 24000, so neither measurement mixes the two
    // pitches.
    EXPECT_NEAR (measureFrequency (out.getReadPointer (0), 2400, 23000, 48000.0), hz (70), 0.3);
    EXPECT_NEAR (measureFrequency (out.getReadPointer (0), 25000, 47000, 48000.0), hz (68), 0.3);
}

TEST (MultiOscSynthVoice, LfoDepthZeroStillMovesSlightlyAndRateZeroChangesNothing)
{
    // An empty optional means setLfo is never called, which gives the reference. Each call builds
    // its own rig, so all renders start from the same state and can be compared sample by sample.
    const auto render = [] (std::optional<std::pair<float, float>> rateAndDepth)
    {
        Rig rig (48000.0, 1);
        rig.voices[0]->setWaveform (0);
        if (rateAndDepth)
            rig.voices[0]->setLfo (3, rateAndDepth->first, rateAndDepth->second, 1);
        return rig.render (1, 48000, { { 0, 69, 1.0f } });
    };

    const auto plain = render ({});

    // Rate 0 skips the LFO: bit for bit the plain note.
    const auto still = render (std::pair { 0.0f, 1.0f });
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (still.getSample (0, i), plain.getSample (0, i)) << "sample " << i;

    // Depth 0 is stored as 0.01: a triangle on the pitch still sways by a hundredth of a
    // semitone, a quarter of a cycle up from its lowest point.
    const auto slight = render (std::pair { 1.0f, 0.0f });
    EXPECT_NEAR (measureFrequency (slight.getReadPointer (0), 11000, 13000, 48000.0), 440.0, 0.05);
    // The window is centred on sample 24000, the top of the triangle, where the mean bend is about
    // 0.0083 semitones. The bound of 0.005 semitones is about 440.13 Hz.
    EXPECT_GT (measureFrequency (slight.getReadPointer (0), 20000, 28000, 48000.0), 440.0 * std::pow (2.0, 0.005 / 12.0));
}

TEST (MultiOscSynthVoice, PanAndTheRandomShapes)
{
    // Centre: each side gets half; a mono buffer gets the whole, unpanned value.
    juce::AudioBuffer<float> stereo, mono;
    {
        Rig rig (48000.0, 1);
        rig.voices[0]->setWaveform (0);
        stereo = rig.render (2, 4800, { { 0, 60, 1.0f } });
    }
    {
        Rig rig (48000.0, 1);
        rig.voices[0]->setWaveform (0);
        rig.voices[0]->setLfo (1, 5.0f, 1.0f, 2); // a pan LFO has nothing to pan in mono
        mono = rig.render (1, 4800, { { 0, 60, 1.0f } });
    }
    for (int i = 0; i < 4800; ++i)
    {
        ASSERT_FLOAT_EQ (stereo.getSample (0, i), 0.5f * mono.getSample (0, i));
        ASSERT_FLOAT_EQ (stereo.getSample (1, i), 0.5f * mono.getSample (0, i));
    }

    // Random, Noise and Sample & Hold on the pan: a new balance every sample.
    for (const int type : { 4, 5, 6 })
    {
        SCOPED_TRACE (testing::Message() << "lfo type " << type);
        Rig rig (48000.0, 1);
        rig.voices[0]->setWaveform (0);
        rig.voices[0]->setLfo (type, 10.0f, 1.0f, 2);
        const auto out = rig.render (2, 4800, { { 0, 60, 1.0f } });

        int changes = 0, compared = 0;
        float previous = 0.0f;
        for (int i = 100; i < 4800; ++i)
        {
            const auto l = out.getSample (0, i), r = out.getSample (1, i);
            // Near the oscillator's zero crossings the sum below approaches zero and the quotient
            // would be mostly rounding noise, so quiet samples are skipped.
            if (std::abs (l) + std::abs (r) < 0.05f)
                continue;

            // Both channels carry the same oscillator and envelope value, which cancels in the
            // quotient and leaves only the pan position.
            const auto balance = (r - l) / (r + l);
            changes += std::abs (balance - previous) > 1.0e-3f ? 1 : 0;
            previous = balance;
            ++compared;
        }

        // A tenth is allowed for neighbouring random values that happen to lie close together. As
        // the comparison is strict, it also fails if no sample was loud enough to compare.
        EXPECT_GT (changes, compared * 9 / 10);
    }
}

TEST (MultiOscSynthVoice, RenderingAndPerBlockSettersAllocateNothing)
{
    Rig rig (48000.0, 8);
    for (auto* v : rig.voices)
        v->setWaveform (0); // the first oscillator exists before the counting starts

    juce::AudioBuffer<float> out (2, 256);
    juce::MidiBuffer midi;
    // Room for the events is reserved before counting starts, so that adding them in the loop does
    // not need to grow the buffer.
    midi.ensureSize (1024);

    Velmora::Testing::ScopedAllocationCounter counter;

    for (int block = 0; block < 400; ++block)
    {
        midi.clear();
        // The note-off comes five blocks later and works out the same note: block 40 starts 40 +
        // 40 % 37 = 43, and block 45 stops 40 + (45 - 5) % 37 = 43.
        if (block % 10 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 37, 0.7f), 13);
        if (block % 10 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block - 5) % 37), 200);

        for (auto* v : rig.voices)
        {
            v->setWaveform (block % 4);
            v->setDetune (0.1f * (float) (block % 7));
            v->setPulseWidth (0.3f);
            // Shape and target step together through 0 to 7, so every LFO setting here changes
            // while notes are sounding.
            v->setLfo (block % 8, 3.0f, 0.5f, block % 8);
            v->setADSR (0.01f, 0.1f, 0.6f, 0.2f);
            v->setVoiceMode (block % 3, 0.05f);
            v->setLevel (0.5f);
        }

        out.clear();
        rig.synth.renderNextBlock (out, midi, 0, 256);
    }

    EXPECT_EQ (counter.getCount(), 0u);
}
}
