// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Midi/MidiProcessor.h"

#include <array>
#include <atomic>

/** Replaces the notes of each block by a stepped sequence over the keys currently held.

    Incoming note-ons and note-offs only update the held-key list; every other event passes
    through at its own position. While at least one key is held a step clock runs, sample
    accurate: every `sampleRate / speed` samples one note is played (channel 1, velocity 100)
    and it lasts its step, or `gate` times its step; it ends early when the last key is released.
    The first step comes one full period after the first key goes down.

    Modes, in the order of the mode choice list: Up, Down, Up/Down, Down/Up, Random. The octave
    offset climbs by one octave after each pass over the held keys, up to `octaves` octaves.

    Threads: `prepare` and `reset` before playback or between blocks; `processMidi` on the audio
    thread. The setters may be called from any thread (the values are atomics read once per
    block) and clamp out-of-range values.

    Real-time: `processMidi` neither allocates nor locks as long as the caller's buffer has room
    for the few note events the block gains; reserve it with `MidiBuffer::ensureSize` when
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

    /** Keeps held keys, position, mode, speed, octaves and gate; only the rate changes. */
    void prepare (double sampleRate, int samplesPerBlock) override;

    /** Forgets the held keys and restarts the pattern. A note still sounding is ended at the
        start of the next processed block. */
    void reset() override;

    /** Steps per second, 0.001 to 20. */
    void setSpeed (float stepsPerSecond) noexcept;
    /** A `Mode`; values outside 0 to 4 are clamped. */
    void setMode (int newMode) noexcept;
    /** 1 to 4 octaves. */
    void setOctaves (int newOctaves) noexcept;
    /** Note length as a fraction of the step, 0 to 1 (1 = the full step, the default). */
    void setGate (float fractionOfStep) noexcept;

    int getNoteDurationInSamples() const noexcept { return noteDurationInSamples; }

    /** Events left out because a block held more than the copy's room. Any thread. */
    int getNumDroppedEvents() const noexcept { return droppedEvents.load (std::memory_order_relaxed); }

private:
    void addHeldNote (int note) noexcept;
    void removeHeldNote (int note) noexcept;
    void advanceClock (juce::MidiBuffer& out, int from, int to) noexcept;
    void playStep (juce::MidiBuffer& out, int position) noexcept;
    bool advancePattern (int count) noexcept;
    void endSoundingNote (juce::MidiBuffer& out, int position) noexcept;
    void updateStepLength() noexcept;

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

    std::atomic<float> speed { 1.0f };
    std::atomic<int> mode { up };
    std::atomic<int> octaves { 1 };
    std::atomic<float> gate { 1.0f };

    // Settings read once at the start of the block.
    int blockMode = up;
    int blockOctaves = 1;
    int noteLengthInSamples = 22050;

    int soundingNote = -1;
    int samplesUntilNoteOff = 0;
    bool endNoteAtBlockStart = false;

    juce::MidiBuffer incoming; // copy of the block's events, sized in prepare
    std::atomic<int> droppedEvents { 0 };
    juce::Random randomGenerator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arpeggiator)
};
