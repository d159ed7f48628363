// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/SampleAudioEdits.h"

#include <cmath>

namespace SampleAudioEdits
{
// Edits an audio buffer in place and searches channel 0 for loop points, keeping no state between
// calls. Each edit tests its input first and returns false before touching a sample. fadeIn takes
// its length from fadeLength, while nearestZeroCrossing and autoLoopRange both build on
// findZeroCrossing, which answers with its own start index when it finds nothing.
bool normalize (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

    if (n == 0)
        return false;

    float peak = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, n));

    // The negated test also turns away a NaN peak; an infinite one would give a gain of 0 and wipe
    // the audio.
    if (! (peak > 0.0f) || ! std::isfinite (peak))
        return false;

    buffer.applyGain (1.0f / peak);
    return true;
}

bool reverse (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

    if (n == 0)
        return false;

    buffer.reverse (0, n);
    return true;
}

int fadeLength (int numSamples, double sampleRate) noexcept
{
    // At 44100 Hz the cap is 4410 samples, but a buffer of 1000 gets 250, and one under 4 samples
    // gets 0.
    return juce::jmax (0, juce::jmin ((int) (sampleRate * 0.1), numSamples / 4));
}

bool fadeIn (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const int c = fadeLength (buffer.getNumSamples(), sampleRate);

    if (c <= 0)
        return false;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        // With c = 4 the gains are 0, 0.25, 0.5 and 0.75; sample 4 keeps its full level, so the
        // ramp ends without a jump.
        for (int k = 0; k < c; ++k)
            data[k] *= (float) k / (float) c;
    }

    return true;
}

bool trim (juce::AudioBuffer<float>& buffer, int start, int end)
{
    const int n = buffer.getNumSamples();
    start = juce::jlimit (0, n, start);
    end = juce::jlimit (0, n, end);

    if (start >= end)
        return false;

    juce::AudioBuffer<float> kept (buffer.getNumChannels(), end - start);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        kept.copyFrom (ch, 0, buffer, ch, start, end - start);

    buffer = std::move (kept);
    return true;
}

bool repeat (juce::AudioBuffer<float>& buffer, int times)
{
    const int n = buffer.getNumSamples();

    if (n == 0 || times < 2)
        return false;

    // Keeps the old samples as the first copy, which is the source for the loop below; that loop
    // therefore starts at copy 1.
    buffer.setSize (buffer.getNumChannels(), n * times, true, true, false);

    for (int copy = 1; copy < times; ++copy)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, copy * n, buffer, ch, 0, n);

    return true;
}

int findZeroCrossing (const juce::AudioBuffer<float>& buffer, int start, int direction)
{
    const int n = buffer.getNumSamples();

    if (n == 0 || buffer.getNumChannels() == 0)
        return start;

    const auto* data = buffer.getReadPointer (0);
    // start may be n itself, as when autoLoopRange searches a buffer under 10 samples, so the
    // first read is limited to a valid index.
    float prev = data[juce::jlimit (0, n - 1, start)];
    // Under 8 samples this is at most 1, so the loop takes no step.
    const int limit = juce::jmin (n / 4, maxCrossingSearch);

    for (int i = 1; i < limit; ++i)
    {
        const int index = start + i * direction;

        if (index < 0 || index >= n)
            break;

        const float cur = data[index];

        if ((prev >= 0.0f && cur < 0.0f) || (prev < 0.0f && cur >= 0.0f))
            return index;

        prev = cur;
    }

    return start;
}

int nearestZeroCrossing (const juce::AudioBuffer<float>& buffer, int index)
{
    const int forward = findZeroCrossing (buffer, index, 1);
    const int backward = findZeroCrossing (buffer, index, -1);
    const bool hasForward = forward != index;
    const bool hasBackward = backward != index;

    if (hasForward && hasBackward)
        return (index - backward) <= (forward - index) ? backward : forward;

    // With no crossing on either side, forward still equals index, so index comes back.
    return hasBackward ? backward : forward;
}

juce::Range<int> autoLoopRange (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

    if (n == 0)
        return {};

    // For n = 1000 the searches start at 100 going up and at 900 going down.
    const int b = n / 10;
    const int c = findZeroCrossing (buffer, b, 1);
    const int d = findZeroCrossing (buffer, n - b, -1);

    return c < d ? juce::Range<int> (c, d) : juce::Range<int> (b, n - b);
}

int fractionToSample (int numSamples, double fraction) noexcept
{
    // The added 1e-7 outweighs the rounding error but cannot lift a real fraction: 28.5 still
    // gives 28.
    return (int) std::floor ((double) numSamples * fraction + 1.0e-7);
}
}
