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

    float maxSpeed() noexcept { return lParamRanges[lArpSpeed].end; }
    int numModes() noexcept { return lChoices[lArpMode].size(); }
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

void Arpeggiator::prepare (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    currentSamplesPerBlock = samplesPerBlock;
    incoming.ensureSize (Velmora::Midi::reservedCopyBytes);
    updateStepLength();
}

void Arpeggiator::reset()
{
    direction = 1;
    noteIndex = 0;
    octaveIndex = 0;
    samplesSinceLastNote = 0;
    numHeldNotes = 0;

    if (soundingNote >= 0)
        endNoteAtBlockStart = true;
}

void Arpeggiator::setSpeed (float stepsPerSecond) noexcept
{
    // Written this way round so that NaN ends at the lower limit.
    speed.store (stepsPerSecond > minSpeed ? std::min (stepsPerSecond, maxSpeed()) : minSpeed);
}

void Arpeggiator::setMode (int newMode) noexcept
{
    mode.store (std::clamp (newMode, 0, numModes() - 1));
}

void Arpeggiator::setOctaves (int newOctaves) noexcept
{
    octaves.store (std::clamp (newOctaves, 1, maxOctaves()));
}

void Arpeggiator::setGate (float fractionOfStep) noexcept
{
    gate.store (fractionOfStep > 0.0f ? std::min (fractionOfStep, 1.0f) : 0.0f);
}

void Arpeggiator::updateStepLength() noexcept
{
    if (currentSampleRate > 0.0)
        noteDurationInSamples = std::max (1, (int) (currentSampleRate / (double) speed.load()));

    noteLengthInSamples = std::clamp ((int) ((double) gate.load() * noteDurationInSamples), 1, noteDurationInSamples);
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

void Arpeggiator::endSoundingNote (juce::MidiBuffer& out, int position) noexcept
{
    if (soundingNote < 0)
        return;

    const juce::uint8 noteOff[] = { 0x80, (juce::uint8) soundingNote, 0 };
    out.addEvent (noteOff, 3, position);
    soundingNote = -1;
}

void Arpeggiator::processMidi (juce::MidiBuffer& midi, int numSamples)
{
    blockMode = mode.load();
    blockOctaves = octaves.load();
    updateStepLength();

    // A raw copy keeps events at any position (notes outside the block still count as keys).
    // It never grows on this thread: what does not fit in its reserved room is counted and
    // left out.
    incoming.clear();

    if (const auto dropped = Velmora::Midi::appendEventsWithin (midi, incoming, Velmora::Midi::reservedCopyBytes); dropped > 0)
        droppedEvents.fetch_add (dropped, std::memory_order_relaxed);

    midi.clear();

    const int lastPosition = std::max (0, numSamples - 1);
    int position = 0;

    if (endNoteAtBlockStart)
    {
        endSoundingNote (midi, 0);
        endNoteAtBlockStart = false;
    }

    for (const auto event : incoming)
    {
        const auto eventPosition = std::clamp (event.samplePosition, 0, std::max (0, numSamples));
        advanceClock (midi, position, eventPosition);
        position = eventPosition;

        if (isNoteOn (event.data, event.numBytes))
        {
            addHeldNote (event.data[1]);
            continue;
        }

        if (isNoteOff (event.data, event.numBytes))
            removeHeldNote (event.data[1]);
        else if (isAllNotesOff (event.data, event.numBytes))
            numHeldNotes = 0;

        if (! isNoteOff (event.data, event.numBytes) && event.samplePosition >= 0 && event.samplePosition < numSamples)
            midi.addEvent (event.data, event.numBytes, event.samplePosition);

        // The sounding note belongs to the keys: it ends when the last one is let go.
        if (numHeldNotes == 0)
            endSoundingNote (midi, std::min (position, lastPosition));
    }

    advanceClock (midi, position, numSamples);
}

void Arpeggiator::advanceClock (juce::MidiBuffer& out, int from, int to) noexcept
{
    if (numHeldNotes == 0)
        return;

    for (int position = from; position < to;)
    {
        const int untilStep = std::max (0, noteDurationInSamples - samplesSinceLastNote);
        const int untilNoteOff = soundingNote >= 0 ? std::max (0, samplesUntilNoteOff) : std::numeric_limits<int>::max();
        const int step = std::min ({ untilStep, untilNoteOff, to - position });

        samplesSinceLastNote += step;
        samplesUntilNoteOff -= step;
        position += step;

        if (position == to)
            return; // anything due exactly at `to` happens after that position's events

        if (soundingNote >= 0 && samplesUntilNoteOff <= 0)
            endSoundingNote (out, position);

        if (samplesSinceLastNote >= noteDurationInSamples)
            playStep (out, position);
    }
}

void Arpeggiator::playStep (juce::MidiBuffer& out, int position) noexcept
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

    if (octaveIndex >= blockOctaves)
        octaveIndex = 0;

    const int note = std::clamp (heldNotes[(size_t) index] + 12 * octaveIndex, 0, 127);

    endSoundingNote (out, position);
    const juce::uint8 noteOn[] = { 0x90, (juce::uint8) note, stepVelocity };
    out.addEvent (noteOn, 3, position);

    soundingNote = note;
    samplesUntilNoteOff = noteLengthInSamples;
    samplesSinceLastNote = 0;

    const bool passCompleted = blockMode == random || advancePattern (count);

    if (passCompleted && ++octaveIndex >= blockOctaves)
        octaveIndex = 0;
}

bool Arpeggiator::advancePattern (int count) noexcept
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
            return true;
        }

        return false;
    }

    if (++noteIndex >= count)
    {
        noteIndex = 0;
        return true;
    }

    return false;
}
