// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/MeterRing.h"

// Audio frames go into one ring per channel and come out as the latest window, with wrap-around at
// the end of the ring. The writer leaves as many frames untouched as the reader last asked for, so
// both sides share the read window as well as the write position. Sizing comes first: until then
// there is no storage, and both calls return at once.
void RingBuffer::setSize (int channels, int frames, int initialReadWindow)
{
    numChannels = juce::jmax (0, channels);
    size = juce::jmax (1, frames);
    readWindow.store (juce::jlimit (0, size, initialReadWindow));
    writePosition.store (0);

    const auto total = (size_t) numChannels * (size_t) size;
    samples.reset (new std::atomic<float>[juce::jmax ((size_t) 1, total)]);

    for (size_t i = 0; i < total; ++i)
        samples[i].store (0.0f, std::memory_order_relaxed);
}

void RingBuffer::writeSamples (const juce::AudioBuffer<float>& block) noexcept
{
    if (samples == nullptr)
        return;

    const auto n = juce::jmin (block.getNumSamples(), size - readWindow.load (std::memory_order_relaxed));

    if (n <= 0)
        return;

    const auto position = writePosition.load (std::memory_order_relaxed);
    // Size 8, window 4, position 6 and a block of 5 give n = 4: two frames at 6 and 7, then two at
    // 0 and 1, and the next position is 2.
    const auto first = juce::jmin (n, size - position);
    const auto second = juce::jmax (0, juce::jmin (n - first, size - readWindow.load (std::memory_order_relaxed)));
    const auto channels = juce::jmin (numChannels, block.getNumChannels());
    const auto silent = block.hasBeenCleared();

    for (int c = 0; c < channels; ++c)
    {
        auto* ring = channel (c);
        const auto* source = block.getReadPointer (c);

        for (int i = 0; i < first; ++i)
            ring[position + i].store (silent ? 0.0f : source[i], std::memory_order_relaxed);

        for (int i = 0; i < second; ++i)
            ring[i].store (silent ? 0.0f : source[first + i], std::memory_order_relaxed);
    }

    // Advances by what was stored, which is less than n if the reader enlarged its window between
    // the two loads.
    auto next = position + first + second;

    if (next >= size)
        next -= size;

    // Release pairs with the acquire in `readLatest`: a reader that sees this position also sees
    // the samples stored before it.
    writePosition.store (next, std::memory_order_release);
}

void RingBuffer::readLatest (int c, int window, float* destination) noexcept
{
    if (samples == nullptr || ! juce::isPositiveAndBelow (c, numChannels) || window <= 0)
        return;

    window = juce::jmin (window, size);
    readWindow.store (window, std::memory_order_relaxed);

    auto start = writePosition.load (std::memory_order_acquire) - window;

    // With size 8, position 2 and window 4, start goes from -2 to 6, so frames 6, 7, 0 and 1 are
    // copied.
    if (start < 0)
        start += size;

    const auto* ring = channel (c);
    const auto first = juce::jmin (window, size - start);

    for (int i = 0; i < first; ++i)
        destination[i] = ring[start + i].load (std::memory_order_relaxed);

    for (int i = first; i < window; ++i)
        destination[i] = ring[i - first].load (std::memory_order_relaxed);
}
