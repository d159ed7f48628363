// SPDX-License-Identifier: GPL-3.0-or-later
#include "Midi/Arpeggiator.h"
#include "Midi/BoundedMidiCopy.h"
#include "Parameters/ParameterTables.h"

#include <algorithm>
#include <limits>

namespace
{
    // The speed parameter's range starts at 0, which would mean an endless step.
    constexpr float minSpeed = 0.001f;

    int maxOctaves() noexcept { return lChoices[lArpOctaves].size(); }

    constexpr juce::uint8 stepVelocity = 100;

    bool isNoteOn (const juce::uint8* data, int size) noexcept
    {
        return size >= 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0;
    }

    bool isNoteOff (const juce::uint8* data, int size) noexcept
    {
        return size >= 3 && ((data[0] & 0xf0) == 0x80 || ((data[0] & 0xf0) == 0x90 && data[2] == 0));
    }

    // All Sound Off (120) and All Notes Off (123) release every key, as a keyboard would.
    bool isAllNotesOff (const juce::uint8* data, int size) noexcept
    {
        return size >= 3 && (data[0] & 0xf0) == 0xb0 && (data[1] == 120 || data[1] == 123);
    }
}

Arpeggiator::Arpeggiator()
{
    incoming.ensureSize (Velmora::Midi::reservedCopyBytes);
}

namespace
{
    int periodOf (double sampleRate, float stepsPerSecond) noexcept
    {
        // Truncated; kept within the int range (0.001 steps per second at 192 kHz fits).
        return (int) std::clamp (sampleRate / (double) stepsPerSecond, 0.0, (double) std::numeric_limits<int>::max());
    }
}

void Arpeggiator::prepare (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    currentSamplesPerBlock = samplesPerBlock;
    incoming.ensureSize (Velmora::Midi::reservedCopyBytes);

    if (sampleRate > 0.0)
        stepLength.store (periodOf (sampleRate, speed.load()));
}

void Arpeggiator::reset()
{
    direction = 1;
    noteIndex = 0;
    octaveIndex = 0;
    samplesSinceLastNote = 0;
    numHeldNotes = 0;
}

void Arpeggiator::setSpeed (float stepsPerSecond) noexcept
{
    // Written this way round so that NaN ends at the lower limit.
    const auto stored = stepsPerSecond >= minSpeed ? stepsPerSecond : minSpeed;
    speed.store (stored);

    if (currentSampleRate > 0.0)
        stepLength.store (periodOf (currentSampleRate, stored));
}

void Arpeggiator::setMode (int newMode) noexcept
{
    mode.store (newMode);
}

void Arpeggiator::setOctaves (int newOctaves) noexcept
{
    octaves.store (std::clamp (newOctaves, 1, maxOctaves()));
}

void Arpeggiator::addHeldNote (int note) noexcept
{
    auto* end = heldNotes.begin() + numHeldNotes;
    auto* at = std::lower_bound (heldNotes.begin(), end, note);

    if (at != end && *at == note)
        return;

    std::move_backward (at, end, end + 1);
    *at = note;
    ++numHeldNotes;
}

void Arpeggiator::removeHeldNote (int note) noexcept
{
    auto* end = heldNotes.begin() + numHeldNotes;
    numHeldNotes = (int) (std::remove (heldNotes.begin(), end, note) - heldNotes.begin());
}

void Arpeggiator::processMidi (juce::MidiBuffer& midi, int numSamples)
{
    blockMode = mode.load();
    blockOctaves = octaves.load();
    noteDurationInSamples = stepLength.load();

    // A raw copy keeps events at any position (notes outside the block still count as keys).
    // It never grows on this thread: what does not fit in its reserved room is counted and
    // left out.
    incoming.clear();

    if (const auto dropped = Velmora::Midi::appendEventsWithin (midi, incoming, Velmora::Midi::reservedCopyBytes); dropped > 0)
        droppedEvents.fetch_add (dropped, std::memory_order_relaxed);

    midi.clear();

    for (const auto event : incoming)
    {
        if (isNoteOn (event.data, event.numBytes))
        {
            addHeldNote (event.data[1]);
            continue;
        }

        if (isNoteOff (event.data, event.numBytes))
        {
            removeHeldNote (event.data[1]);
            continue;
        }

        // All Notes Off and All Sound Off let go of every key (a host sends them when it
        // stops), else the pattern would play on with no key down.
        if (isAllNotesOff (event.data, event.numBytes))
            numHeldNotes = 0;

        if (event.samplePosition >= 0 && event.samplePosition < numSamples)
            midi.addEvent (event.data, event.numBytes, event.samplePosition);
    }

    if (numHeldNotes == 0)
        return;

    samplesSinceLastNote = (int) std::min<juce::int64> ((juce::int64) samplesSinceLastNote + std::max (0, numSamples),
                                                        std::numeric_limits<int>::max());

    if (samplesSinceLastNote < noteDurationInSamples)
        return;

    samplesSinceLastNote = 0;
    playStep (midi, numSamples);
}

void Arpeggiator::playStep (juce::MidiBuffer& out, int numSamples) noexcept
{
    const int count = numHeldNotes;
    int index = 0;

    if (blockMode == random)
    {
        index = randomGenerator.nextInt (count);
    }
    else
    {
        noteIndex = std::clamp (noteIndex, 0, count - 1);
        // Down and Down/Up walk the same positions as Up and Up/Down, read from the top.
        index = (blockMode == down || blockMode == downUp) ? count - 1 - noteIndex : noteIndex;
    }

    const int note = std::clamp (heldNotes[(size_t) index] + 12 * octaveIndex, 0, 127);

    const juce::uint8 noteOn[] = { 0x90, (juce::uint8) note, stepVelocity };
    const juce::uint8 noteOff[] = { 0x80, (juce::uint8) note, 0 };
    out.addEvent (noteOn, 3, 0);
    out.addEvent (noteOff, 3, std::clamp (noteDurationInSamples - 1, 0, std::max (0, numSamples - 1)));

    if (blockMode != random)
        advancePattern (count);

    if (++octaveIndex >= blockOctaves)
        octaveIndex = 0;
}

void Arpeggiator::advancePattern (int count) noexcept
{
    if (blockMode == upDown || blockMode == downUp)
    {
        // Bounce between the ends; each end key plays twice, as the turn repeats it.
        noteIndex += direction;

        if (noteIndex >= count)
        {
            noteIndex = count - 1;
            direction = -1;
        }
        else if (noteIndex < 0)
        {
            noteIndex = 0;
            direction = 1;
        }

        return;
    }

    if (++noteIndex >= count)
        noteIndex = 0;
}
