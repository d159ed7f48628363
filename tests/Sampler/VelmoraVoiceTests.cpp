// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/SamplerRig.h"
#include "Support/AllocationCounter.h"
#include "Synth/SynthTestRig.h"

#include <gtest/gtest.h>

namespace VelmoraVoiceTests
{
using namespace Velmora::Testing;

namespace
{
    /** Index of the first sample at or above `level`, -1 when none. */
    int firstAtOrAbove (const float* samples, int from, int to, float level)
    {
        // Compares magnitudes, so a negative swing counts too.
        for (int i = from; i < to; ++i)
            if (std::abs (samples[i]) >= level)
                return i;
        return -1;
    }

    float maxStep (const float* samples, int from, int to)
    {
        float step = 0.0f;
        // Starts at the second sample, so only steps inside the range count; fewer than two
        // samples give 0.
        for (int i = from + 1; i < to; ++i)
            step = std::max (step, std::abs (samples[i] - samples[i - 1]));
        return step;
    }

    VelmoraVoiceParameters modeParameters (SynthMode mode, double glideSeconds = 0.0)
    {
        VelmoraVoiceParameters p;
        p.synthMode = mode;
        p.glideTimeSecs = glideSeconds;
        // The full-wheel pitch case is computed from this range.
        p.pitchWheelRangeSemitones = 2.0;
        return p;
    }
}

TEST (VelmoraVoice, PlaysAtThePitchOfTheNoteAndTheSourceRate)
{
    struct Case { const char* label; double sourceRate; double playbackRate; int note; int wheel; double expectedHz; };
    // The expected pitch depends on the note and the wheel, not on the file's rate. A fifth up is
    // 1000 * 2^(7/12), about 1498.3 Hz. The wheel's centre is 8192, so its top, 16383, is 8191
    // steps up and bends by 2 * 8191 / 8192 semitones, to about 1122.4 Hz.
    const Case cases[] = {
        { "root plays the file", 48000.0, 48000.0, 60, -1, 1000.0 },
        { "an octave up", 48000.0, 48000.0, 72, -1, 2000.0 },
        { "an octave down", 48000.0, 48000.0, 48, -1, 500.0 },
        { "48 kHz file at 44.1 kHz keeps its pitch", 48000.0, 44100.0, 60, -1, 1000.0 },
        { "22.05 kHz file at 48 kHz, a fifth up", 22050.0, 48000.0, 67, -1, 1000.0 * std::pow (2.0, 7.0 / 12.0) },
        { "full wheel with range 2", 48000.0, 48000.0, 60, 16383, 1000.0 * std::pow (2.0, 2.0 * 8191.0 / 8192.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SamplerRig rig (c.playbackRate, 4, modeParameters (poly));
        // Two seconds of audio outlast the render: an octave up, 32768 output samples use 65536 of
        // the 96000 in the file.
        rig.addSound (makeSine (1000.0, c.sourceRate, (int) c.sourceRate * 2), c.sourceRate, 60);

        std::vector<SamplerEvent> events;

        // Queued ahead of the note at the same position, and MidiBuffer keeps that order, so the
        // note starts already bent.
        if (c.wheel >= 0)
            events.push_back ({ 0, c.wheel, 0.0f, SamplerEvent::pitchWheel });

        events.push_back ({ 0, c.note, 1.0f });

        const auto out = rig.render (32768, events);
        // At 48 kHz the 16384-point transform has bins about 2.9 Hz wide, while the tolerance at
        // 1000 Hz is 2 Hz, so the check relies on the interpolated peak.
        EXPECT_NEAR (measurePeakFrequency (out.getReadPointer (0), 4096, c.playbackRate), c.expectedHz, c.expectedHz * 0.002);
    }
}

TEST (VelmoraVoice, EnvelopeAndFadesAreTimedInOutputSamples)
{
    struct Case { double sourceRate; };
    // One file at a higher rate than the output and one at half of it, so time counted in source
    // samples would give a wrong result.
    const Case cases[] = { { 48000.0 }, { 22050.0 }, { 96000.0 } };
    constexpr double playbackRate = 44100.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sourceRate);
        SamplerRig rig (playbackRate, 1, modeParameters (poly));
        const auto dc = makeSignal (1, (int) c.sourceRate, [] (int, int) { return 0.5f; });
        rig.addSound (dc, c.sourceRate, 60, { 0, 127 }, { 0, 127 }, 1, {}, { 0.1f, 0.0f, 1.0f, 0.01f });

        // The attack reaches full level after 0.1 s of output, whatever the file's rate.
        const auto out = rig.render (8192, { { 0, 60, 1.0f } });
        const auto full = firstAtOrAbove (out.getReadPointer (0), 0, 8192, 0.4999f);
        // 0.1 s at 44.1 kHz is 4410 samples. An envelope that advanced 4410 source samples would
        // need 8820 output samples for the 22.05 kHz file, beyond this render, and the search
        // would return -1.
        EXPECT_NEAR (full, 4410, 30);

        SamplerRig fadeRig (playbackRate, 1, modeParameters (poly));
        // The default envelope has no attack, so the fade-in alone shapes the start of this note.
        fadeRig.addSound (dc, c.sourceRate, 60, { 0, 127 }, { 0, 127 }, 1,
                          [] (VelmoraSoundParameters& p) { p.fadeInSeconds = 0.01f; });
        const auto faded = fadeRig.render (2048, { { 0, 60, 1.0f } });
        // 0.01 s at 44.1 kHz is 441 samples. The fade is linear, so at 220, about halfway, the
        // level is 0.5 * 220 / 441, close to 0.25.
        EXPECT_NEAR (firstAtOrAbove (faded.getReadPointer (0), 0, 2048, 0.4999f), 441, 3);
        EXPECT_NEAR (faded.getSample (0, 220), 0.25f, 0.01f);
    }
}

TEST (VelmoraVoice, ReleaseTailsEndTheVoice)
{
    struct Case { const char* label; bool oneShot; int noteOffAt; int expectedSilentFrom; };
    // The first case allows 480 samples of release plus a margin of 64, so silence is due from
    // 5344. The one-shot ignores its note-off and runs out with the file, which at the root key
    // takes 24000 output samples.
    const Case cases[] = {
        { "release of 10 ms", false, 4800, 4800 + 480 + 64 },
        { "one-shot plays to its end", true, 4800, 24000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SamplerRig rig (48000.0, 2, modeParameters (poly));
        rig.addSound (makeSignal (1, 24000, [] (int, int) { return 0.5f; }), 48000.0, 60, { 0, 127 }, { 0, 127 }, 1,
                      [&] (VelmoraSoundParameters& p) { p.oneShot = c.oneShot; });

        const auto out = rig.render (30000, { { 0, 60, 1.0f }, { c.noteOffAt, 60, 0.0f } });
        const auto* left = out.getReadPointer (0);

        EXPECT_NEAR (left[c.noteOffAt - 1], 0.5f, 1.0e-4f);
        // Still sounding 100 samples after the note-off, so the note was not simply cut.
        EXPECT_GT (left[c.noteOffAt + 100], 0.0f);
        EXPECT_EQ (rms (left, c.expectedSilentFrom, 30000), 0.0f);
        EXPECT_EQ (rig.countActiveVoices(), 0);

        // The fall is smooth.
        EXPECT_LT (maxStep (left, c.noteOffAt, c.noteOffAt + 480), 0.02f);
    }
}

TEST (VelmoraVoice, ASustainBelowZeroIsHeldAsGivenAndTheVoiceStillEnds)
{
    // A stored sustain (preset, layer or sample share) below zero reaches the envelope as it
    // is: the voice plays finite samples at that level and frees itself after the note.
    SamplerRig rig (48000.0, 2, modeParameters (poly));
    // Attack (48 samples) and decay (480) are long over when the note-off comes at 4800, so the
    // level before it is the sustain alone.
    rig.addSound (makeSignal (1, 24000, [] (int, int) { return 0.5f; }), 48000.0, 60, { 0, 127 }, { 0, 127 }, 1, {},
                  { 0.001f, 0.01f, -0.5f, 0.01f });

    const auto out = rig.render (12000, { { 0, 60, 1.0f }, { 4800, 60, 0.0f } });

    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << ch << " " << i;

    // The audio is 0.5 and the sustain -0.5, so the product is -0.25: the sign is kept, not
    // clamped to zero.
    EXPECT_NEAR (out.getSample (0, 4799), -0.25f, 1.0e-4f);
    // The same bound as for an ordinary release: 480 samples plus a margin of 64. The fall from a
    // negative level has to end as well.
    EXPECT_EQ (rms (out.getReadPointer (0), 4800 + 480 + 64, 12000), 0.0f);
    EXPECT_EQ (rig.countActiveVoices(), 0);
}

TEST (VelmoraVoice, LoopsWithAContinuousCrossfade)
{
    // A 220.5 Hz sine looped over a stretch that is not a whole number of periods: without a
    // crossfade every turn would jump.
    struct Case { const char* label; int loopStart; int loopEnd; float fade; };
    // One period is 48000 / 220.5, about 217.7 samples, so each loop of 5000 samples holds about
    // 22.97 periods and its ends do not match.
    const Case cases[] = {
        { "long fade", 4000, 9000, 0.5f },
        { "minimum fade", 4000, 9000, 0.0f },
        { "loop starting near the first sample", 10, 5010, 0.3f },
        { "loop from the first sample", 0, 5000, 0.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SamplerRig rig (48000.0, 1, modeParameters (poly));
        rig.addSound (makeSine (220.5, 48000.0, 12000), 48000.0, 60, { 0, 127 }, { 0, 127 }, 1, [&] (VelmoraSoundParameters& p)
        {
            p.loopMode = forward;
            p.loopRange = { c.loopStart, c.loopEnd };
            p.fade = c.fade;
        });

        // The file has only 12000 samples, so sound near the end of this render can come only from
        // the loop, which by then has turned several times.
        const auto out = rig.render (48000, { { 0, 60, 1.0f } });
        const auto* left = out.getReadPointer (0);

        // Still sounding after many turns, no jump larger than the sine's own steepest step
        // (plus a margin for the blend), nothing outside the audio read.
        EXPECT_GT (rms (left, 40000, 48000), 0.2f);
        // The steepest step of a sine is level * 2 * pi * frequency / rate, here about 0.0144.
        const auto sineStep = 0.5f * (float) (juce::MathConstants<double>::twoPi * 220.5 / 48000.0);
        // Only the long fade is held to twice the sine's step, about 0.029. The case without a
        // fade and those that start at samples 10 and 0 get the looser limit of 0.2.
        EXPECT_LT (maxStep (left, 0, 48000), c.fade == 0.0f || c.loopStart < 32 ? 0.2f : sineStep * 2.0f);
        EXPECT_LE (out.findMinMax (0, 0, 48000).getEnd(), 0.5f * 1.0001f);
        EXPECT_EQ (rig.countActiveVoices(), 1);
    }
}

TEST (VelmoraVoice, GlidesOnlyBetweenLegatoNotes)
{
    struct Case { const char* label; SynthMode mode; double glide; bool expectGlide; };
    const Case cases[] = {
        { "legato with glide", mono_legato, 0.2, true },
        { "legato without glide", mono_legato, 0.0, false },
        { "mono restarts", mono, 0.2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Legato gets a second voice to hand over to, while mono has to manage with one.
        SamplerRig rig (48000.0, c.mode == mono ? 1 : 2, modeParameters (c.mode, c.glide));
        // Long enough for the whole render: 9600 samples at the root and then 38400 output samples
        // an octave up use 86400 of 96000.
        rig.addSound (makeSine (1000.0, 48000.0, 96000), 48000.0, 60);

        // The first key is never released, so the second overlaps it, which is what makes the pair
        // legato.
        const auto out = rig.render (48000, { { 0, 60, 1.0f }, { 9600, 72, 1.0f } });
        const auto* left = out.getReadPointer (0);
        // A glide of 0.2 s is between a quarter and a half done here, so the pitch must lie
        // between 1000 and 2000 Hz. The wide limits below leave the shape of the curve open.
        const auto early = measureFrequency (left, 9600 + 2400, 9600 + 4800, 48000.0); // 50 .. 100 ms after
        // By now the glide is over, so all cases must have reached the upper note.
        const auto late = measureFrequency (left, 9600 + 14400, 9600 + 19200, 48000.0); // 300 .. 400 ms

        EXPECT_NEAR (late, 2000.0, 5.0);

        if (c.expectGlide)
        {
            EXPECT_GT (early, 1100.0);
            EXPECT_LT (early, 1900.0);
        }
        else
        {
            EXPECT_NEAR (early, 2000.0, 5.0);
        }

        EXPECT_EQ (rig.countActiveVoices(), 1);
    }
}

TEST (VelmoraVoice, MonoReturnsToTheHeldKeyWithANewAttack)
{
    SamplerRig rig (48000.0, 1, modeParameters (mono));
    // A ramp shows where the sample restarts.
    rig.addSound (makeSignal (1, 48000, [] (int, int i) { return (float) i / 48000.0f; }), 48000.0, 60);

    // Key 60 stays down throughout; key 72 is pressed at 4000 and let go at 8000, which hands the
    // voice back to key 60.
    const auto out = rig.render (12000, { { 0, 60, 1.0f }, { 4000, 72, 1.0f }, { 8000, 72, 0.0f } });
    const auto* left = out.getReadPointer (0);

    // At the root key one source sample is read per output sample, so the level divided by the
    // ramp's slope is the position in the file.
    EXPECT_NEAR (left[3999], 3999.0f / 48000.0f, 1.0e-4f);
    EXPECT_LT (left[4001], 0.01f);    // the second key restarted the sample
    EXPECT_LT (left[8001], 0.01f);    // back on the first key: restarted again
    // 3999 samples after the restart at 8000. Had the voice kept the pitch of key 72, it would
    // have read twice as far and stand near 0.167.
    EXPECT_NEAR (left[11999], 3999.0f / 48000.0f, 1.0e-3f); // at its own pitch
    EXPECT_EQ (rig.countActiveVoices(), 1);
}

TEST (VelmoraVoice, AStolenVoicePlaysTheNewNoteAfterItsFadeAndStopsOnItsRelease)
{
    SamplerRig rig (48000.0, 1, modeParameters (poly));
    // Opposite signs on the two halves of the keyboard show which note is sounding.
    rig.addSound (makeSignal (1, 96000, [] (int, int) { return 0.5f; }), 48000.0, 60, { 0, 64 });
    rig.addSound (makeSignal (1, 96000, [] (int, int) { return -0.25f; }), 48000.0, 60, { 65, 127 });

    // The second note finds the only voice busy and has to steal it.
    const auto out = rig.render (24000, { { 0, 60, 1.0f }, { 1000, 70, 1.0f }, { 12000, 70, 0.0f } });
    const auto* left = out.getReadPointer (0);

    // A quick fade of 5 ms ends in the block 1024 .. 1535; the next block starts the parked
    // note without rendering, and it sounds from the block after that.
    EXPECT_NEAR (left[999], 0.5f, 1.0e-4f);
    // The fade starts at 1000 and takes 240 samples, so 1300 is past its end. The block from 1536
    // only starts the new note, which leaves silence up to 2048.
    EXPECT_EQ (rms (left, 1300, 2048), 0.0f);
    EXPECT_NEAR (left[2048 + 240], -0.25f, 1.0e-3f);
    // The release takes 480 samples from 12000, so 13000 is well past it. The note-off must match
    // key 70, the note that was parked, and not key 60, for which the voice first started.
    EXPECT_EQ (rms (left, 12000 + 1000, 24000), 0.0f); // its note-off was not lost
    EXPECT_EQ (rig.countActiveVoices(), 0);
}

TEST (VelmoraVoice, ReadsNothingPastTheAudioWhateverTheRanges)
{
    // Each case has a range that reaches past the 1000 samples of the file, or lies wholly beyond
    // them.
    struct Case { const char* label; juce::Range<int> playback; juce::Range<int> loop; LoopMode mode; };
    const Case cases[] = {
        { "playback beyond the end", { 0, 100000 }, { 0, 100 }, no_loop },
        { "loop beyond the end", { 0, 1000 }, { 500, 90000 }, forward },
        { "start beyond the end", { 5000, 9000 }, { 0, 100 }, no_loop },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SamplerRig rig (48000.0, 1, modeParameters (poly));
        rig.addSound (makeSignal (1, 1000, [] (int, int) { return 0.5f; }), 48000.0, 60, { 0, 127 }, { 0, 127 }, 1,
                      [&] (VelmoraSoundParameters& p) { p.playbackRange = c.playback; p.loopRange = c.loop; p.loopMode = c.mode; });

        // Two octaves up reads four source samples per output sample.
        const auto out = rig.render (4096, { { 0, 84, 1.0f } });
        // The file holds nothing but 0.5, so correct output stays between 0 and 0.5, and a value
        // outside that would come from other memory. At four source samples per output sample,
        // 1000 samples are used up after 250. Silence passes too, as for the start beyond the end.
        EXPECT_LE (out.findMinMax (0, 0, 4096).getEnd(), 0.5f * 1.0001f);
        EXPECT_GE (out.findMinMax (0, 0, 4096).getStart(), 0.0f);
    }
}

TEST (VelmoraVoice, MonoOutputGetsTheAverageOfBothSides)
{
    SamplerRig rig (48000.0, 1, modeParameters (poly));
    rig.addSound (makeSignal (2, 4800, [] (int ch, int) { return ch == 0 ? 0.5f : 0.1f; }), 48000.0);
    // Rendered into one channel: (0.5 + 0.1) / 2 = 0.3.
    const auto out = rig.render (1024, { { 0, 60, 1.0f } }, 1);
    EXPECT_NEAR (out.getSample (0, 500), 0.3f, 1.0e-4f);
}

TEST (VelmoraVoice, RenderingAndNoteBurstsDoNotAllocate)
{
    SamplerRig rig (48000.0, 16, modeParameters (poly));
    rig.addSound (makeSine (440.0, 48000.0, 48000), 48000.0, 60);
    // A second group, in stereo, so the notes alternate between a mono and a stereo sound.
    rig.addSound (makeSine (660.0, 48000.0, 48000, 2), 48000.0, 60, { 0, 127 }, { 0, 127 }, 2);

    juce::AudioBuffer<float> out (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    rig.synth.renderNextBlock (out, midi, 0, 512); // warm up

    std::size_t allocations = 0, frees = 0;

    for (int block = 0; block < 50; ++block)
    {
        midi.clear();
        // 24 note-ons against 16 voices force stealing in each block. The keys move up by one per
        // block and wrap within 40 to 79.
        for (int n = 0; n < 24; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (block + n) % 40, 0.8f), n * 20);
        for (int n = 0; n < 10; ++n)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block + n * 3) % 40), 300 + n);

        // The buffer is cleared and the MIDI filled before the counter starts, so only the render
        // is measured.
        out.clear();
        ScopedAllocationCounter counter;
        rig.synth.renderNextBlock (out, midi, 0, 512);
        allocations += counter.getCount();
        frees += counter.getFreeCount();
    }

    // Frees count as well as allocations: either can take a lock in the heap and stall the audio
    // thread.
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
}
}
