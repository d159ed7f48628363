// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/SamplerRig.h"
#include "Synth/VelmoraSynthVoice.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace VelmoraSynthesiserTests
{
using namespace Velmora::Testing;

namespace
{
    // Tests of what the synthesiser does with notes: which sound it picks, how many voices it uses
    // in each mode, how it stops them, and how it queues traces and frees voices without holding
    // up the audio thread. Most sounds are a constant level, so the output level alone tells which
    // sound played. A rig keeps its state between renders, so tests that play several notes in
    // turn let each tail end before the next one.
    juce::AudioBuffer<float> constant (float value, int numSamples = 48000)
    {
        return makeSignal (1, numSamples, [value] (int, int) { return value; });
    }

    VelmoraVoiceParameters modeParameters (SynthMode mode)
    {
        VelmoraVoiceParameters p;
        p.synthMode = mode;
        return p;
    }
}

TEST (VelmoraSynthesiser, VelocityZonesChooseTheSound)
{
    SamplerRig rig (48000.0, 4, modeParameters (poly));
    // The three zones meet without overlapping, so each velocity byte from 0 to 127 belongs to
    // exactly one sound.
    rig.addSound (constant (0.1f), 48000.0, 60, { 60, 60 }, { 0, 63 });
    rig.addSound (constant (0.2f), 48000.0, 60, { 60, 60 }, { 64, 126 });
    rig.addSound (constant (0.3f), 48000.0, 60, { 60, 60 }, { 127, 127 });

    struct Case { int velocityByte; float expectedLevel; };
    const Case cases[] = { { 1, 0.1f }, { 63, 0.1f }, { 64, 0.2f }, { 126, 0.2f }, { 127, 0.3f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.velocityByte);
        const auto velocity = (float) c.velocityByte / 127.0f;
        // The release of 10 ms is 480 samples, so the note is over at about 992, inside this
        // render, and the next case starts from silence.
        const auto out = rig.render (1024, { { 0, 60, velocity }, { 512, 60, 0.0f } });
        // Output follows velocity linearly, so dividing by it gives back the sound's own level:
        // byte 63 plays 0.1 at about 0.0496.
        EXPECT_NEAR (out.getSample (0, 256) / velocity, c.expectedLevel, 1.0e-4f);
    }

    // No zone for another key: nothing plays.
    const auto silent = rig.render (512, { { 0, 61, 1.0f } });
    EXPECT_EQ (silent.getMagnitude (0, 512), 0.0f);
}

TEST (VelmoraSynthesiser, RoundRobinCyclesThroughGroupsPerNote)
{
    SamplerRig rig (48000.0, 8, modeParameters (poly));
    // For note 60, group 1 holds the levels 0.1 and 0.3 and group 2 holds 0.2, so the level names
    // the group.
    rig.addSound (constant (0.1f), 48000.0, 60, { 60, 62 }, { 0, 127 }, 1);
    rig.addSound (constant (0.2f), 48000.0, 60, { 60, 62 }, { 0, 127 }, 2);
    rig.addSound (constant (0.3f), 48000.0, 60, { 60, 62 }, { 0, 127 }, 1);
    rig.addSound (constant (0.4f), 48000.0, 60, { 62, 62 }, { 0, 127 }, 0); // group 0 plays as group 1

    const auto levelOfNextNote = [&rig] (int note)
    {
        const auto out = rig.render (2048, { { 0, note, 1.0f }, { 256, note, 0.0f } }); // the tail ends in this render
        // Sample 128 is before the note-off at 256, while the note is at full level.
        return out.getSample (0, 128);
    };

    std::set<float> groupOneLevels;

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        const auto first = levelOfNextNote (60);
        EXPECT_TRUE (std::abs (first - 0.1f) < 1.0e-4f || std::abs (first - 0.3f) < 1.0e-4f) << first;
        // Rounded to 1 or 3, so tiny float differences do not count as further levels.
        groupOneLevels.insert (std::round (first * 10.0f));
        // The second note of each round moves on to group 2, which has a single sound, so its
        // level is exact.
        EXPECT_NEAR (levelOfNextNote (60), 0.2f, 1.0e-4f);
    }

    EXPECT_EQ (groupOneLevels.size(), 2u); // a random member of the group each time

    // Each note keeps its own memory: note 62 starts with group 1 (its group-0 sound included).
    const auto first62 = levelOfNextNote (62);
    // Three sounds can answer here (0.1, 0.3 and 0.4), so the check only rules out group 2.
    EXPECT_TRUE (std::abs (first62 - 0.2f) > 1.0e-3f) << first62;
    EXPECT_NEAR (levelOfNextNote (62), 0.2f, 1.0e-4f);
}

TEST (VelmoraSynthesiser, VoiceCountsPerMode)
{
    struct Case { const char* label; SynthMode mode; int voices; int keys; int expectedActive; };
    const Case cases[] = {
        { "mono", mono, 1, 3, 1 },
        { "legato", mono_legato, 2, 3, 1 },
        { "poly", poly, 8, 3, 3 },
        { "poly beyond its voices steals", poly, 2, 3, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SamplerRig rig (48000.0, c.voices, modeParameters (c.mode));
        rig.addSound (constant (0.1f), 48000.0, 60);

        std::vector<SamplerEvent> events;
        // Keys go down at 0, 600 and 1200 and stay down. The rest of the 4096 samples gives
        // replaced voices time to fade out.
        for (int k = 0; k < c.keys; ++k)
            events.push_back ({ k * 600, 60 + k, 1.0f });

        rig.render (4096, events);
        // Legato has two voices but ends with one sounding, and poly with two voices stays at two
        // when the third key arrives.
        EXPECT_EQ (rig.countActiveVoices(), c.expectedActive);

        // Every key released: every voice ends.
        std::vector<SamplerEvent> offs;
        // Released in the order pressed, so the newest key goes last and no held key is left to
        // return to. The last release, at 20, ends near sample 500.
        for (int k = 0; k < c.keys; ++k)
            offs.push_back ({ k * 10, 60 + k, 0.0f });

        rig.render (4096, offs);
        EXPECT_EQ (rig.countActiveVoices(), 0);
    }
}

TEST (VelmoraSynthesiser, NotesReachTheSynthVoicesNextToTheSampler)
{
    SamplerRig rig (48000.0, 2, modeParameters (mono));
    // The sampler sound is silent, so whatever is heard comes from the synth voices.
    rig.addSound (constant (0.0f), 48000.0, 60);
    rig.synth.addSound (new VelmoraSynthSound());

    std::vector<VelmoraSynthVoice*> synthVoices;
    for (int i = 0; i < 3; ++i)
        synthVoices.push_back (static_cast<VelmoraSynthVoice*> (rig.synth.addVoice (new VelmoraSynthVoice())));
    rig.synth.setCurrentPlaybackSampleRate (48000.0);

    const auto sounding = [&]
    {
        int n = 0;
        for (auto* v : synthVoices)
            n += v->isVoiceActive() ? 1 : 0;
        return n;
    };

    const auto out = rig.render (4096, { { 0, 69, 1.0f }, { 100, 72, 1.0f } });
    EXPECT_EQ (sounding(), 2); // polyphonic, even beside mono sampler voices
    // Measured from 1000 on, when both notes have started.
    EXPECT_GT (rms (out.getReadPointer (0), 1000, 4096), 0.01f);

    // A full second, so that the release tails can run out before the voices are counted.
    rig.render (48000, { { 0, 69, 0.0f }, { 0, 72, 0.0f } });
    EXPECT_EQ (sounding(), 0); // the note-offs reached them through the mono path too
}

TEST (VelmoraSynthesiser, KillingStopsEveryVoiceQuickly)
{
    SamplerRig rig (48000.0, 4, modeParameters (poly));
    rig.addSound (constant (0.5f), 48000.0, 60);
    rig.render (512, { { 0, 60, 1.0f }, { 0, 64, 1.0f } });
    ASSERT_EQ (rig.countActiveVoices(), 2);

    // Called between renders: the fade itself is heard at the start of the next one.
    rig.synth.killAllVoices();
    const auto out = rig.render (1024, {});
    EXPECT_EQ (rig.countActiveVoices(), 0);
    // 5 ms at 48 kHz is 240 samples. The check covers the 724 samples from 300 to the end of the
    // buffer.
    EXPECT_EQ (out.getMagnitude (0, 300, 724), 0.0f); // silent after the 5 ms fade
}

TEST (VelmoraSynthesiser, NoteTracesAreQueuedAndWrittenOffTheAudioThread)
{
    const auto traceFile = Velmora::TraceFile::locate (VelmoraSynthesiser::traceFileName);
    // A file left from an earlier run would spoil the exact line count below.
    traceFile.deleteFile();

    SamplerRig rig (48000.0, 4, modeParameters (poly));
    rig.addSound (constant (0.1f), 48000.0, 60);
    rig.render (512, { { 0, 61, 1.0f }, { 10, 62, 1.0f } });

    EXPECT_FALSE (traceFile.existsAsFile()); // nothing written while rendering
    rig.synth.writeQueuedTraceLines();

    const auto lines = juce::StringArray::fromLines (traceFile.loadFileAsString().trim());
    ASSERT_EQ (lines.size(), 2);
    // Only the end of the line is compared, as text precedes the message.
    EXPECT_TRUE (lines[0].endsWith (" - [SYNTH] Found Sound for Note 61")) << lines[0];
    EXPECT_TRUE (lines[1].endsWith (" - [SYNTH] Found Sound for Note 62")) << lines[1];

    // A flood beyond the queue is counted, not lost silently.
    std::vector<SamplerEvent> flood;
    // All 600 notes fall into one 512-sample render (the last 88 wrap round to positions 0 to 87),
    // so nothing empties the queue in between.
    for (int i = 0; i < 600; ++i)
        flood.push_back ({ i % 512, 60, 1.0f });
    rig.render (512, flood);
    rig.synth.writeQueuedTraceLines();
    // The loss is reported twice: as a count from the synthesiser and as a line in the file.
    EXPECT_GT (rig.synth.getNumDroppedTraceLines(), 0);
    EXPECT_TRUE (traceFile.loadFileAsString().contains ("note traces dropped"));
}

namespace
{
    /** A voice that, while it is freed, asks from another thread whether the synthesiser's
        lock is free: the audio thread waits on that lock, so it must not be held meanwhile. */
    struct LockProbeVoice final : juce::SynthesiserVoice
    {
        LockProbeVoice (const juce::CriticalSection& l, std::vector<bool>& r) : lock (l), results (r) {}

        ~LockProbeVoice() override
        {
            bool lockWasFree = false;
            // The probe needs a thread of its own because a juce::CriticalSection is re-entrant:
            // tryEnter() on the thread that already holds the lock would succeed and prove
            // nothing.
            std::thread audio ([&]
            {
                lockWasFree = lock.tryEnter();

                if (lockWasFree)
                    lock.exit();
            });
            // Joined before the result is read, so the two threads never touch lockWasFree at the
            // same time.
            audio.join();
            results.push_back (lockWasFree);
        }

        // These overrides are here because the base class declares them pure virtual; the test
        // plays no notes.
        bool canPlaySound (juce::SynthesiserSound*) override { return true; }
        void startNote (int, float, juce::SynthesiserSound*, int) override {}
        void stopNote (float, bool) override {}
        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}

        // Both references are used in the destructor, so the lock and the vector must outlive the
        // voice.
        const juce::CriticalSection& lock;
        std::vector<bool>& results;
    };
}

TEST (VelmoraSynthesiser, ClearingVoicesFreesThemOutsideTheLockTheAudioThreadWaitsOn)
{
    // Declared outside the inner block so that it outlives the synthesiser and its voices, which
    // write to it as they are freed.
    std::vector<bool> lockWasFree;

    {
        VelmoraSynthesiser synth;

        for (int i = 0; i < 3; ++i)
            synth.addVoice (new LockProbeVoice (synth.getLock(), lockWasFree));

        synth.clearVoices();
        EXPECT_EQ (synth.getNumVoices(), 0);
    }

    // One entry per voice: each was freed once, with the lock free at that moment.
    EXPECT_EQ (lockWasFree, (std::vector<bool> { true, true, true }));
}
}
