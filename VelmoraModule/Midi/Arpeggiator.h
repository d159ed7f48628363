// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Midi/MidiProcessor.h"

#include <array>
#include <atomic>

/** Replaces the notes of each block by a stepped sequence over the keys currently held.

    Incoming note-ons and note-offs only update the held-key list; every other event passes
    through at its own position. The step clock counts whole blocks: each block with a key held
    at its end adds its length, and once a full period (`sampleRate / speed` samples) is
    counted the block plays one step at its first sample (channel 1, velocity 100) and ends it
    in the same block, one period later or at the block's last sample, whichever comes first;
    the note sounds on through the voice's release. So the real period is the set one rounded
    up to whole blocks, and a block plays at most one step. The first step comes once a full
    period is counted.

    Modes, in the order of the mode choice list: Up, Down, Up/Down, Down/Up, Random; any other
    number steps like Up. Down and Down/Up walk the positions of Up and Up/Down read from the
    top key. The octave offset moves up by one octave after every step, back to none after
    `octaves` octaves.

    Threads: `prepare` and `reset` before playback or between blocks; `processMidi` on the audio
    thread. The setters may be called from any thread (the values are atomics read once per
    block).

    Real-time: `processMidi` neither allocates nor locks as long as the caller's buffer has room
    for the two note events a block gains; reserve it with `MidiBuffer::ensureSize` when
    preparing (the framework's plug-in wrappers already do). Its own copy of the block's
    events has a fixed room (`Velmora::Midi::reservedCopyBytes`); events beyond it are left
    out and counted (`getNumDroppedEvents`).
*/
class Arpeggiator final : public MidiProcessor
{
public:
    enum Mode : int { up = 0, down = 1, upDown = 2, downUp = 3, random = 4 };

    Arpeggiator();

    void processMidi (juce::MidiBuffer& midi, int numSamples) override;

    /** Keeps held keys, position, mode and octaves; the period becomes the new rate divided
        by the speed: half a second until a speed is set (two steps per second), and the
        speed set before otherwise, so a host's restart keeps the preset's tempo. */
    void prepare (double sampleRate, int samplesPerBlock) override;

    /** Forgets the held keys and restarts the pattern and the step clock. */
    void reset() override;

    /** Steps per second, at least 0.001 (anything less, or no number, is 0.001); the period
        follows at once when the rate is known. */
    void setSpeed (float stepsPerSecond) noexcept;
    /** A `Mode`, stored as given; a number outside the list steps like Up. */
    void setMode (int newMode) noexcept;
    /** 1 to 4 octaves. */
    void setOctaves (int newOctaves) noexcept;

    /** The step period in samples. */
    int getNoteDurationInSamples() const noexcept { return stepLength.load(); }

    /** Events left out because a block held more than the copy's room. Any thread. */
    int getNumDroppedEvents() const noexcept { return droppedEvents.load (std::memory_order_relaxed); }

private:
    void addHeldNote (int note) noexcept;
    void removeHeldNote (int note) noexcept;
    void playStep (juce::MidiBuffer& out, int numSamples) noexcept;
    void advancePattern (int count) noexcept;

    double currentSampleRate = 0.0;
    int currentSamplesPerBlock = 0;

    int noteIndex = 0;
    int octaveIndex = 0;
    int direction = 1;

    // A fixed array: the list grows on the audio thread and must never allocate.
    std::array<int, 128> heldNotes {};
    int numHeldNotes = 0;

    int samplesSinceLastNote = 0;
    int noteDurationInSamples = 22050;

    std::atomic<float> speed { 2.0f };   // half a second per step until set
    std::atomic<int> mode { up };
    std::atomic<int> octaves { 1 };
    std::atomic<int> stepLength { 22050 };  // the period the setters and prepare compute

    // Settings read once at the start of the block.
    int blockMode = up;
    int blockOctaves = 1;

    juce::MidiBuffer incoming; // copy of the block's events, sized in prepare
    std::atomic<int> droppedEvents { 0 };
    juce::Random randomGenerator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arpeggiator)
};
