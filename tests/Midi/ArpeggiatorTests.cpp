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
    // Checks the arpeggiator by feeding it key presses in blocks and comparing the notes that come
    // out, by pitch and by sample position. The run helper does most of the driving: it cuts a
    // timeline of keys into blocks, lets processMidi rewrite each buffer in place, and shifts the
    // resulting positions back to absolute time. One Arpeggiator carries its held keys, step
    // position and sample count from block to block, so the order of the blocks matters. The tests
    // call prepare first, then the setters, then process. Tests about pass-through, all-notes-off
    // messages and allocation call processMidi directly, because run keeps only note events.
    struct KeyEvent
    {
        int sample;
        int note;
        bool down;
    };

    // A note event at its absolute position. Whole vectors of these are compared, so order counts
    // as well as content.
    struct OutEvent
    {
        int sample;
        int note;
        bool on;

        bool operator== (const OutEvent& o) const { return sample == o.sample && note == o.note && on == o.on; }
    };

    // GoogleTest prints values through this operator, so a failed comparison reads as "on 60 @75"
    // and not as raw bytes.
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

        // The block size must be above zero, or the loop never advances. The last block is
        // shortened when the total is not a multiple: 350 samples in blocks of 100 end with one of
        // 50.
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const int n = std::min (blockSize, totalSamples - start);
            midi.clear();

            // The half-open range puts a key on a block boundary into exactly one block. Keys at
            // the same sample keep their list order, because MidiBuffer inserts a new event after
            // those already at that position.
            for (const auto& k : keys)
                if (k.sample >= start && k.sample < start + n)
                    midi.addEvent (k.down ? juce::MidiMessage::noteOn (1, k.note, (juce::uint8) 90)
                                          : juce::MidiMessage::noteOff (1, k.note),
                                   k.sample - start);

            // Input and output share the buffer: after this call it holds what the arpeggiator
            // left or added, not the keys.
            arp.processMidi (midi, n);

            for (const auto e : midi)
            {
                const auto m = e.getMessage();
                // These are EXPECT checks because ASSERT macros return without a value and cannot
                // be used in a function that returns a vector.
                EXPECT_GE (e.samplePosition, 0);
                EXPECT_LT (e.samplePosition, n);

                if (m.isNoteOn())
                {
                    EXPECT_EQ (m.getChannel(), 1);
                    // Keys go in with velocity 90, so 100 here shows that the output velocity is
                    // not copied from the key.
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

    // The keys are pressed together and never released, so the pattern runs on until the end of
    // the run.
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
        // -1 stands for silence; it cannot clash with a MIDI note, which is 0 to 127.
        int sounding = -1;
        for (const auto& e : events)
        {
            if (e.on)
            {
                EXPECT_EQ (sounding, -1) << "overlap at " << e;
                // Tracking moves on to the new note even after a failure, so one overlap does not
                // stop later events from being checked.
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

// With two octaves the offset alternates 0, 12 while the key index moves on its own. Up over 60,
// 64, 67 gives 60+0, 64+12, 67+0, 60+12, 64+0, 67+12, so the pattern repeats after six steps. The
// up/down modes play the end keys twice in a row.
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

    // The octave offset moves after every step, not after a pass over the keys.
    const Case cases[] = {
        { "up", Arpeggiator::up, 1, hold ({ G4, C4, E4 }), { 60, 64, 67, 60, 64, 67, 60, 64 } },
        { "up, two octaves", Arpeggiator::up, 2, hold ({ C4, E4, G4 }), { 60, 76, 67, 72, 64, 79, 60, 76, 67, 72 } },
        { "up, four octaves, two keys", Arpeggiator::up, 4, hold ({ C4, E4 }), { 60, 76, 84, 100, 60, 76, 84, 100, 60, 76 } },
        { "down", Arpeggiator::down, 1, hold ({ C4, E4, G4 }), { 67, 64, 60, 67, 64, 60, 67 } },
        { "down, two octaves", Arpeggiator::down, 2, hold ({ C4, E4, G4 }), { 67, 76, 60, 79, 64, 72, 67, 76 } },
        { "up/down", Arpeggiator::upDown, 1, hold ({ C4, E4, G4 }), { 60, 64, 67, 67, 64, 60, 60, 64, 67, 67, 64, 60, 60 } },
        { "up/down, two octaves", Arpeggiator::upDown, 2, hold ({ C4, E4, G4 }), { 60, 76, 67, 79, 64, 72, 60, 76, 67, 79, 64, 72, 60 } },
        { "down/up", Arpeggiator::downUp, 1, hold ({ C4, E4, G4 }), { 67, 64, 60, 60, 64, 67, 67, 64, 60, 60 } },
        { "single key, two octaves", Arpeggiator::up, 2, hold ({ E4 }), { 64, 76, 64, 76 } },
        { "high key clamps to 127", Arpeggiator::up, 2, hold ({ 120 }), { 120, 127, 120 } },
        { "mode below the list steps like up", -3, 1, hold ({ C4, E4, G4 }), { 60, 64, 67, 60 } },
        { "mode above the list steps like up", 99, 1, hold ({ C4, E4, G4 }), { 60, 64, 67, 60 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Arpeggiator arp;
        arp.prepare (1000.0, 25);
        arp.setSpeed (10.0f); // one step every 100 samples: four blocks of 25
        arp.setMode (c.mode);
        arp.setOctaves (c.octaves);

        // Step k sounds in the block ending at sample 100*k. The 50 extra samples are two more
        // blocks, too few for another step, so the count of notes must match exactly.
        const auto events = run (arp, c.keys, 100 * (int) c.expected.size() + 50, 25);
        EXPECT_EQ (noteOns (events), c.expected);
        expectMonophonic (events);
    }
}

TEST (Arpeggiator, RandomModeOnlyPlaysHeldKeys)
{
    Arpeggiator arp;
    arp.prepare (1000.0, 50);
    arp.setSpeed (20.0f); // a step in every block of 50
    arp.setMode (Arpeggiator::random);
    arp.setOctaves (2);

    // Each block of 50 completes a period (1000 / 20 = 50), giving 300 steps. The final block of
    // 10 samples is too short to add one.
    const auto notes = noteOns (run (arp, hold ({ 60, 64, 67 }), 50 * 300 + 10, 50));
    ASSERT_EQ (notes.size(), 300u);

    const std::set<int> allowed { 60, 64, 67, 72, 76, 79 };
    const std::set<int> seen (notes.begin(), notes.end());
    // Comparing sets checks both directions: nothing outside the held keys and their upper octave,
    // and none of those six notes left out.
    EXPECT_EQ (seen, allowed);
}

// The clock counts whole blocks: a step falls in the first block that completes a period,
// at its first sample, and its note ends in that block.
TEST (Arpeggiator, StepsFallOnWholeBlocksAndEndInTheirBlock)
{
    struct Case
    {
        const char* label;
        double sampleRate;
        float speed; // <= 0: never set
        int blockSize;
        // The period divided by the block size, rounded up: 44100 / 512 is 86.1, hence 87.
        int blocksPerStep;
        // The shorter of the truncated period and the block: 44100 / 8 gives 5512 in a block of
        // 8192, but a period of 6857 is cut to a block of 100.
        int noteLength;
    };

    const Case cases[] = {
        { "1 step/s at 44.1 kHz in 512-sample blocks: 87 blocks", 44100.0, 1.0f, 512, 87, 512 },
        { "before any speed, half a second: 24000 samples at 48 kHz", 48000.0, -1.0f, 256, 94, 256 },
        { "8 steps/s in blocks larger than a step: every block", 44100.0, 8.0f, 8192, 1, 5512 },
        { "a speed above the parameter's range is kept", 44100.0, 1000.0f, 128, 1, 44 },
        { "fractional period is truncated: 6857 samples", 48000.0, 7.0f, 100, 69, 100 },
        { "one-sample blocks end the note where it starts", 1000.0, 10.0f, 1, 100, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Arpeggiator arp;
        arp.prepare (c.sampleRate, c.blockSize);
        if (c.speed > 0.0f)
            arp.setSpeed (c.speed);

        // Equal spacing means the samples counted beyond a period are dropped at each step. With
        // 87 blocks of 512 that is 44544 - 44100 = 444 samples; carrying them over would bring
        // later steps forward.
        const int stepSamples = c.blocksPerStep * c.blockSize;
        const auto events = run (arp, hold ({ 60, 67 }, 0), 4 * stepSamples, c.blockSize);

        std::vector<OutEvent> expected;
        for (int step = 0; step < 4; ++step)
        {
            // The first sample of the block that completes the period: 87 * 512 - 512 = 44032 for
            // the first step of the first case.
            const int at = (step + 1) * stepSamples - c.blockSize;
            const int note = step % 2 == 0 ? 60 : 67;
            expected.push_back ({ at, note, true });
            // The note-off sits on the note's last sample, hence the -1. A length of 1 puts both
            // events on the same sample, with the note-on first.
            expected.push_back ({ at + c.noteLength - 1, note, false });
        }

        EXPECT_EQ (events, expected);
    }
}

TEST (Arpeggiator, SpeedLimits)
{
    Arpeggiator arp;
    arp.prepare (44100.0, 512);
    EXPECT_EQ (arp.getNoteDurationInSamples(), 22050);

    arp.setSpeed (0.0f);
    // The tolerance is for 0.001, which a float cannot hold exactly; the error shows once the
    // period reaches 44 million samples.
    EXPECT_NEAR (arp.getNoteDurationInSamples(), 44100000, 10); // 0.001 steps/s

    arp.setSpeed (std::numeric_limits<float>::quiet_NaN());
    // NaN must not reach the conversion to an integer sample count, where the result would be
    // undefined.
    EXPECT_NEAR (arp.getNoteDurationInSamples(), 44100000, 10);

    arp.setSpeed (50.0f);
    EXPECT_EQ (arp.getNoteDurationInSamples(), 882);
}

// A host that restarts the device prepares again: the preset's speed stays.
TEST (Arpeggiator, SettingsSurviveARepeatedPrepare)
{
    Arpeggiator arp;
    arp.prepare (44100.0, 512);
    arp.setMode (Arpeggiator::down);
    arp.setSpeed (4.0f);
    arp.setOctaves (2);

    arp.prepare (48000.0, 250); // the device restarts at another rate: 12000 samples, 48 blocks

    const auto events = run (arp, hold ({ 60, 64 }), 12000 * 4, 250);
    EXPECT_EQ (noteOns (events), (std::vector<int> { 64, 72, 64, 72 }));
    ASSERT_EQ (events.size(), 8u);
    // The step falls in block 48, which starts at 47 * 250 = 11750. Had the period stayed at the
    // old rate's 11025 samples, it would fall in block 45, at 11000.
    EXPECT_EQ (events[0], (OutEvent { 11750, 64, true }));
    EXPECT_EQ (events[1], (OutEvent { 11999, 64, false }));
    EXPECT_EQ (events[6], (OutEvent { 47750, 72, true }));
}

TEST (Arpeggiator, KeysDecideWhenNotesStartAndStop)
{
    Arpeggiator arp;
    arp.prepare (1000.0, 64);
    arp.setSpeed (10.0f);

    // Pressed and released within one period: nothing.
    EXPECT_TRUE (run (arp, { { 5, 60, true }, { 90, 60, false } }, 300, 64).empty());

    // A step plays the keys held at the end of its block; a block that ends with none plays
    // nothing, and the count goes on with the next key.
    Arpeggiator second;
    second.prepare (1000.0, 64);
    second.setSpeed (10.0f);
    // Block 3 ends with no key held, so it neither plays nor counts. The key at 300 lies inside
    // block 4, yet its note starts at 256, the start of that block.
    const auto events = run (second, { { 0, 60, true }, { 0, 64, true }, { 130, 60, false }, { 250, 64, false },
                                       { 300, 67, true } }, 384, 64);
    const std::vector<OutEvent> expected {
        { 64, 60, true },
        { 127, 60, false },
        { 256, 67, true },  // block 4 adds its 64 samples to the 64 that block 2 counted
        { 319, 67, false },
    };
    EXPECT_EQ (events, expected);
}

TEST (Arpeggiator, OtherEventsPassThroughAndNotesDoNot)
{
    Arpeggiator arp;
    arp.prepare (1000.0, 128);
    // A period of 1000 samples keeps the arpeggiator from adding notes of its own to this
    // 128-sample block.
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
    // Status bytes carry the channel in the low four bits, so 0xb0 and 0xe0 are a controller and a
    // pitch wheel on channel 1.
    for (const auto e : midi)
        seen.emplace_back (e.samplePosition, e.data[0]);

    const std::vector<std::pair<int, int>> expected { { 17, 0xb0 }, { 100, 0xe0 } };
    EXPECT_EQ (seen, expected);
}

TEST (Arpeggiator, ResetAndAllNotesOffForgetTheKeys)
{
    {
        SCOPED_TRACE ("reset");
        Arpeggiator arp;
        arp.prepare (1000.0, 64);
        arp.setSpeed (10.0f);
        auto events = run (arp, hold ({ 60 }), 150, 50);
        ASSERT_EQ (events, (std::vector<OutEvent> { { 50, 60, true }, { 99, 60, false } }));

        arp.reset();
        // Ten blocks of 50 cover five periods, so a key that survived the reset would be heard.
        EXPECT_TRUE (run (arp, {}, 500, 50).empty());
    }
    for (const auto& [label, message] : { std::pair { "all notes off", juce::MidiMessage::allNotesOff (1) },
                                          std::pair { "all sound off", juce::MidiMessage::allSoundOff (1) } })
    {
        SCOPED_TRACE (label);
        Arpeggiator arp;
        arp.prepare (1000.0, 64);
        arp.setSpeed (10.0f);

        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
        arp.processMidi (midi, 120);
        // The two events are the arpeggiator's own note-on and note-off; the key itself was taken
        // out of the buffer.
        ASSERT_EQ (midi.getNumEvents(), 2);

        midi.clear();
        midi.addEvent (message, 30);
        // At 500 samples the block is longer than the 100-sample period, so a remembered key would
        // add notes. Only the message itself may remain, as a controller event.
        arp.processMidi (midi, 500);

        std::vector<std::pair<int, int>> seen;
        for (const auto e : midi)
            seen.emplace_back (e.samplePosition, e.data[0]);
        EXPECT_EQ (seen, (std::vector<std::pair<int, int>> { { 30, 0xb0 } }));
    }
}

TEST (Arpeggiator, ProcessingAllocatesNothing)
{
    Arpeggiator arp;
    arp.prepare (48000.0, 64);
    arp.setSpeed (20.0f);
    arp.setOctaves (3);

    juce::MidiBuffer midi;
    midi.ensureSize (2048);
    int notesOut = 0;

    // Counting starts after prepare and ensureSize, which are free to allocate. The loop holds no
    // test assertions, so that only the MIDI work is measured.
    Velmora::Testing::ScopedAllocationCounter counter;

    for (int block = 0; block < 2000; ++block)
    {
        midi.clear();
        // A new key arrives every 100 blocks while releases come more slowly, so the held set
        // grows during the run.
        if (block % 100 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block / 100, (juce::uint8) 80), 7);
        if (block % 150 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + block / 200), 9);
        if (block % 40 == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, block), 11);

        // Runs each of the modes 0 to 4 for 400 blocks and switches while keys are held.
        arp.setMode (block / 400);
        arp.processMidi (midi, 64);
        notesOut += midi.getNumEvents();
    }

    EXPECT_EQ (counter.getCount(), 0u);
    // The pitch wheel events that pass through number only 50 (2000 / 40), so passing 100 proves
    // that notes were played too.
    EXPECT_GT (notesOut, 100);
}

// The mode constants serve as indices into the choice list, so reordering either one alone would
// make a chosen name play another pattern.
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
