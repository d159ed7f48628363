// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The sample editor's audio edits and loop-point searches, on an in-memory buffer
    (channels by samples; n below is its length).

    Every edit returns true when it changed the buffer, so the caller writes a file only then.
    Plain functions: no file, tree or component is touched. Message thread or any worker.
*/
namespace SampleAudioEdits
{
    /** Longest stretch the zero-crossing search walks in either direction. */
    constexpr int maxCrossingSearch = 2048;

    /** Scales every channel so the loudest sample reaches 1. False on silence or n = 0. */
    bool normalize (juce::AudioBuffer<float>& buffer);

    /** Reverses every channel in place. False when n = 0. */
    bool reverse (juce::AudioBuffer<float>& buffer);

    /** Number of samples a fade-in covers: min (100 ms, n / 4). */
    int fadeLength (int numSamples, double sampleRate) noexcept;

    /** A linear fade-in over `fadeLength` samples (k / c for k = 0 .. c-1). False when c = 0. */
    bool fadeIn (juce::AudioBuffer<float>& buffer, double sampleRate);

    /** Keeps samples start .. end-1 of every channel. False when start >= end after limiting
        both to 0 .. n. */
    bool trim (juce::AudioBuffer<float>& buffer, int start, int end);

    /** Grows the buffer to n * times samples, repeating it cyclically. False when n = 0 or
        times < 2. */
    bool repeat (juce::AudioBuffer<float>& buffer, int times);

    /** Walks channel 0 from `start` one sample at a time in `direction` (+1 or -1), at most
        min (n / 4, maxCrossingSearch) - 1 steps, and returns the first index where the sign
        changes (a sample of 0 counts as positive). Returns `start` when none is found. */
    int findZeroCrossing (const juce::AudioBuffer<float>& buffer, int start, int direction);

    /** The nearer of the crossings found forward and backward from `index`, the backward one
        on a tie; a direction without a crossing does not compete. `index` when neither has one. */
    int nearestZeroCrossing (const juce::AudioBuffer<float>& buffer, int index);

    /** The loop Auto Loop places: from the crossing after 10 % of n to the crossing before
        90 %, or 10 % .. 90 % when those crossings do not leave a loop. Empty when n = 0. */
    juce::Range<int> autoLoopRange (const juce::AudioBuffer<float>& buffer);

    /** int (n * fraction) for a fraction the sliders hold; immune to the last bit of error a
        multiple of 0.001 carries in binary (0.9 * 1000 gives 900, not 899). */
    int fractionToSample (int numSamples, double fraction) noexcept;
}
