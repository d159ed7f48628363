// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A stage that rewrites a block's MIDI before the synthesiser renders it.

    `prepare` and `reset` run before playback starts; `processMidi` runs once per audio block on
    the audio thread and must neither allocate nor lock.
*/
class MidiProcessor
{
public:
    virtual ~MidiProcessor() = default;

    virtual void processMidi (juce::MidiBuffer& midi, int numSamples) = 0;
    virtual void prepare (double sampleRate, int samplesPerBlock) = 0;
    virtual void reset() = 0;
};
