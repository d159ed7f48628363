// SPDX-License-Identifier: GPL-3.0-or-later
#include "Midi/Arpeggiator.h"
#include "Parameters/ParameterTables.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace ArpeggiatorTests
{
namespace
{
    struct KeyEvent
    {
        int sample;
        int note;
        bool down;
    };

    struct OutEvent
    {
        int sample;
        int note;
        bool on;

        bool operator== (const OutEvent& o) const { return sample == o.sample && note == o.note && on == o.on; }
    };

    std::ostream& operator<< (std::ostream& os, const OutEvent& e)
    {
        return os << (e.on ? "on " : "off ") << e.note << " @" << e.sample;
    }

    /** Runs the arpeggiator over `totalSamples` in blocks, feeding the key events at their
        absolute positions, and returns the note events it produced with absolute positions. */
    std::vector<OutEvent> run (Arpeggiator& arp, const std::vector<KeyEvent>& keys, int totalSamples, int blockSize)
    {
        std::vector<OutEvent> out;
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const int n = std::min (blockSize, totalSamples - start);
            midi.clear();

            for (const auto& k : keys)
                if (k.sample >= start && k.sample < start + n)
                    midi.addEvent (k.down ? juce::MidiMessage::noteOn (1, k.note, (juce::uint8) 90)
                                          : juce::MidiMessage::noteOff (1, k.note),
                                   k.sample - start);

            arp.processMidi (midi, n);

            for (const auto e : midi)
            {
                const auto m = e.getMessage();
                EXPECT_GE (e.samplePosition, 0);
                EXPECT_LT (e.samplePosition, n);

                if (m.isNoteOn())
                {
                    EXPECT_EQ (m.getChannel(), 1);
                    EXPECT_EQ (m.getVelocity(), 100);
                    out.push_back ({ start + e.samplePosition, m.getNoteNumber(), true });
                }
                else if (m.isNoteOff())
                {
                    out.push_back ({ start + e.samplePosition, m.getNoteNumber(), false });
                }
            }
        }

        return out;
    }

    std::vector<int> noteOns (const std::vector<OutEvent>& events)
    {
        std::vector<int> notes;
        for (const auto& e : events)
            if (e.on)
                notes.push_back (e.note);
        return notes;
    }

    std::vector<KeyEvent> hold (std::initializer_list<int> notes, int at = 0)
    {
        std::vector<KeyEvent> keys;
        for (auto n : notes)
            keys.push_back ({ at, n, true });
        return keys;
    }

    /** Every note-on is preceded by the note-off of the previous one, and nothing overlaps. */
    void expectMonophonic (const std::vector<OutEvent>& events)
    {
        int sounding = -1;
        for (const auto& e : events)
        {
            if (e.on)
            {
                EXPECT_EQ (sounding, -1) << "overlap at " << e;
                sounding = e.note;
            }
            else
            {
                EXPECT_EQ (sounding, e.note) << "stray " << e;
                sounding = -1;
            }
        }
    }
}

TEST (Arpeggiator, NoteSequencePerModeAndOctaveCount)
{
    constexpr int C4 = 60, E4 = 64, G4 = 67;

    struct Case
    {
        const char* label;
        int mode;
        int octaves;
        std::vector<KeyEvent> keys;
        std::vector<int> expected;
    };

    const Case cases[] = {
        { "up", Arpeggiator::up, 1, hold ({ G4, C4, E4 }), { 60, 64, 67, 60, 64, 67, 60, 64 } },
        { "up, two octaves", Arpeggiator::up, 2, hold ({ C4, E4, G4 }), { 60, 64, 67, 72, 76, 79, 60, 64, 67, 72 } },
        { "up, four octaves, two keys", Arpeggiator::up, 4, hold ({ C4, E4 }), { 60, 64, 72, 76, 84, 88, 96, 100, 60, 64 } },
        { "down", Arpeggiator::down, 1, hold ({ C4, E4, G4 }), { 67, 64, 60, 67, 64, 60, 67 } },
        { "down, two octaves", Arpeggiator::down, 2, hold ({ C4, E4, G4 }), { 67, 64, 60, 79, 76, 72, 67, 64 } },
        { "up/down", Arpeggiator::upDown, 1, hold ({ C4, E4, G4 }), { 60, 64, 67, 67, 64, 60, 60, 64, 67, 67, 64, 60, 60 } },
        { "up/down, two octaves", Arpeggiator::upDown, 2, hold ({ C4, E4, G4 }), { 60, 64, 67, 67, 64, 60, 72, 76, 79, 79, 76, 72, 60 } },
        { "down/up", Arpeggiator::downUp, 1, hold ({ C4, E4, G4 }), { 67, 64, 60, 60, 64, 67, 67, 64, 60, 60 } },
        { "single key, two octaves", Arpeggiator::up, 2, hold ({ E4 }), { 64, 76, 64, 76 } },
        { "high key clamps to 127", Arpeggiator::up, 2, hold ({ 120 }), { 120, 127, 120 } },
        { "mode below range clamps to up", -3, 1, hold ({ C4, E4, G4 }), { 60, 64, 67, 60 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Arpeggiator arp;
        arp.prepare (1000.0, 32);
        arp.setSpeed (10.0f); // one step every 100 samples
        arp.setMode (c.mode);
        arp.setOctaves (c.octaves);

        const auto events = run (arp, c.keys, 100 * (int) c.expected.size() + 50, 32);
        EXPECT_EQ (noteOns (events), c.expected);
        expectMonophonic (events);
    }
}

TEST (Arpeggiator, RandomModeOnlyPlaysHeldKeys)
{
    for (int mode : { (int) Arpeggiator::random, 99 })
    {
        SCOPED_TRACE (mode);
        Arpeggiator arp;
        arp.prepare (1000.0, 64);
        arp.setSpeed (20.0f);
        arp.setMode (mode);
        arp.setOctaves (2);

        const auto notes = noteOns (run (arp, hold ({ 60, 64, 67 }), 50 * 300 + 10, 64));
        ASSERT_EQ (notes.size(), 300u);

        const std::set<int> allowed { 60, 64, 67, 72, 76, 79 };
        const std::set<int> seen (notes.begin(), notes.end());
        EXPECT_EQ (seen, allowed);
    }
}

TEST (Arpeggiator, StepTimingInSamples)
{
    struct Case
    {
        const char* label;
        double sampleRate;
        float speed; // <= 0: never set
        int blockSize;
        int expectedPeriod;
    };

    const Case cases[] = {
        { "1 step/s at 44.1 kHz in 512-sample blocks", 44100.0, 1.0f, 512, 44100 },
        { "default speed at 48 kHz", 48000.0, -1.0f, 256, 48000 },
        { "8 steps/s in blocks larger than a step", 44100.0, 8.0f, 8192, 5512 },
        { "speed above range clamps to 20 steps/s", 44100.0, 1000.0f, 128, 2205 },
        { "fractional period is truncated", 48000.0, 7.0f, 100, 6857 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Arpeggiator arp;
        arp.prepare (c.sampleRate, c.blockSize);
        if (c.speed > 0.0f)
            arp.setSpeed (c.speed);

        const auto events = run (arp, hold ({ 60, 67 }, 10), 10 + c.expectedPeriod * 4 + 1, c.blockSize);

        std::vector<OutEvent> expected;
        for (int step = 1; step <= 4; ++step)
        {
            const int at = 10 + step * c.expectedPeriod;
            if (step > 1)
                expected.push_back ({ at, step % 2 == 0 ? 60 : 67, false });
            expected.push_back ({ at, step % 2 == 1 ? 60 : 67, true });
        }

        EXPECT_EQ (events, expected);
    }
}

TEST (Arpeggiator, SpeedLimits)
{
    Arpeggiator arp;
    arp.prepare (44100.0, 512);

    juce::MidiBuffer midi;

    arp.setSpeed (0.0f);
    arp.processMidi (midi, 0);
    EXPECT_NEAR (arp.getNoteDurationInSamples(), 44100000, 10); // 0.001 steps/s

    arp.setSpeed (std::numeric_limits<float>::quiet_NaN());
    arp.processMidi (midi, 0);
    EXPECT_NEAR (arp.getNoteDurationInSamples(), 44100000, 10);
}

TEST (Arpeggiator, NotesLastTheirStepOrGateAcrossBlocks)
{
    struct Case
    {
        const char* label;
        float gate; // < 0: never set
        int blockSize;
        int expectedLength;
    };

    const Case cases[] = {
        { "full step in small blocks", -1.0f, 64, 1000 },
        { "full step in one-sample blocks", -1.0f, 1, 1000 },
        { "half gate", 0.5f, 64, 500 },
        { "gate above 1 is a full step", 3.0f, 256, 1000 },
        { "gate 0 still lasts one sample", 0.0f, 64, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Arpeggiator arp;
        arp.prepare (1000.0, c.blockSize);
        arp.setSpeed (1.0f);
        if (c.gate >= 0.0f)
            arp.setGate (c.gate);

        const auto events = run (arp, hold ({ 62 }), 3500, c.blockSize);
        ASSERT_GE (events.size(), 5u);

        for (size_t i = 0; i + 1 < events.size(); i += 2)
        {
            EXPECT_TRUE (events[i].on);
            EXPECT_FALSE (events[i + 1].on);
            EXPECT_EQ (events[i].sample, 1000 * (int) (i / 2 + 1));
            EXPECT_EQ (events[i + 1].sample - events[i].sample, c.expectedLength);
        }
    }
}

TEST (Arpeggiator, SettingsSurviveARepeatedPrepare)
{
    Arpeggiator arp;
    arp.prepare (44100.0, 512);
    arp.setMode (Arpeggiator::down);
    arp.setSpeed (4.0f);
    arp.setOctaves (2);
    arp.setGate (0.25f);

    arp.prepare (48000.0, 256); // the device restarts at another rate

    const auto events = run (arp, hold ({ 60, 64 }), 12000 * 4 + 1, 256);
    EXPECT_EQ (noteOns (events), (std::vector<int> { 64, 60, 76, 72 }));
    ASSERT_EQ (events.size(), 7u);
    EXPECT_EQ (events[0], (OutEvent { 12000, 64, true }));
    EXPECT_EQ (events[1], (OutEvent { 15000, 64, false }));
    EXPECT_EQ (events[6], (OutEvent { 48000, 72, true }));
}

TEST (Arpeggiator, KeysDecideWhenNotesStartAndStop)
{
    Arpeggiator arp;
    arp.prepare (1000.0, 64);
    arp.setSpeed (10.0f);

    // Pressed and released within one period: nothing.
    EXPECT_TRUE (run (arp, { { 5, 60, true }, { 90, 60, false } }, 300, 64).empty());

    // Releasing the last key ends the sounding note right there; a later key starts again.
    Arpeggiator second;
    second.prepare (1000.0, 64);
    second.setSpeed (10.0f);
    const auto events = run (second, { { 0, 60, true }, { 0, 64, true }, { 130, 60, false }, { 250, 64, false } }, 400, 64);
    const std::vector<OutEvent> expected {
        { 100, 60, true },
        { 200, 60, false }, // C was released at 130: the next step takes E
        { 200, 64, true },
        { 250, 64, false },
    };
    EXPECT_EQ (events, expected);
}

TEST (Arpeggiator, OtherEventsPassThroughAndNotesDoNot)
{
    Arpeggiator arp;
    arp.prepare (1000.0, 128);
    arp.setSpeed (1.0f);

    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 17);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 100);
    midi.addEvent (juce::MidiMessage::noteOff (2, 61), 101);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 10), 128); // outside the block
    arp.processMidi (midi, 128);

    std::vector<std::pair<int, int>> seen; // (position, status)
    for (const auto e : midi)
        seen.emplace_back (e.samplePosition, e.data[0]);

    const std::vector<std::pair<int, int>> expected { { 17, 0xb0 }, { 100, 0xe0 } };
    EXPECT_EQ (seen, expected);
}

TEST (Arpeggiator, ResetAndAllNotesOffLeaveNoHangingNote)
{
    {
        SCOPED_TRACE ("reset");
        Arpeggiator arp;
        arp.prepare (1000.0, 64);
        arp.setSpeed (10.0f);
        auto events = run (arp, hold ({ 60 }), 150, 50);
        ASSERT_EQ (events, (std::vector<OutEvent> { { 100, 60, true } }));

        arp.reset();
        events = run (arp, {}, 500, 50);
        EXPECT_EQ (events, (std::vector<OutEvent> { { 0, 60, false } })); // and no further steps
    }
    {
        SCOPED_TRACE ("all notes off");
        Arpeggiator arp;
        arp.prepare (1000.0, 64);
        arp.setSpeed (10.0f);

        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
        arp.processMidi (midi, 120);
        ASSERT_EQ (midi.getNumEvents(), 1);

        midi.clear();
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 30);
        arp.processMidi (midi, 500);

        std::vector<int> statuses;
        for (const auto e : midi)
        {
            EXPECT_EQ (e.samplePosition, 30);
            statuses.push_back (e.data[0]);
        }
        EXPECT_EQ (statuses, (std::vector<int> { 0xb0, 0x80 }));
    }
}

TEST (Arpeggiator, ProcessingAllocatesNothing)
{
    Arpeggiator arp;
    arp.prepare (48000.0, 64);
    arp.setSpeed (20.0f);
    arp.setOctaves (3);
    arp.setGate (0.5f);

    juce::MidiBuffer midi;
    midi.ensureSize (2048);
    int notesOut = 0;

    Velmora::Testing::ScopedAllocationCounter counter;

    for (int block = 0; block < 2000; ++block)
    {
        midi.clear();
        if (block % 100 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block / 100, (juce::uint8) 80), 7);
        if (block % 150 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + block / 200), 9);
        if (block % 40 == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, block), 11);

        arp.setMode (block / 400);
        arp.processMidi (midi, 64);
        notesOut += midi.getNumEvents();
    }

    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_GT (notesOut, 100);
}

TEST (Arpeggiator, ModeNumbersFollowTheModeChoiceList)
{
    const auto& names = lChoices[lArpMode];
    ASSERT_EQ (names.size(), 5);
    EXPECT_EQ (names[Arpeggiator::up], "Up");
    EXPECT_EQ (names[Arpeggiator::down], "Down");
    EXPECT_EQ (names[Arpeggiator::upDown], "Up/Down");
    EXPECT_EQ (names[Arpeggiator::downUp], "Down/Up");
    EXPECT_EQ (names[Arpeggiator::random], "Random");
}
}
