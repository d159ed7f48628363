// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

/** The most recent output audio, kept for the face's level meters.

    One writer (the audio thread, `writeSamples`) and one reader (the message thread,
    `readLatest`). Positions are atomics and every sample is a relaxed atomic, so a read that
    overlaps a write may see frames of the block being written (which only moves a meter) but
    never a torn value. `setSize` reallocates: call it only while neither side runs (prepare).
*/
class RingBuffer
{
public:
    /** `size` frames per channel; the reader's window starts at `initialReadWindow`. */
    void setSize (int numChannels, int size, int initialReadWindow);

    int getNumChannels() const noexcept { return numChannels; }
    int getSize() const noexcept { return size; }

    /** Audio thread: appends the block's first channels, at most size - readWindow frames. */
    void writeSamples (const juce::AudioBuffer<float>& block) noexcept;

    /** Message thread: sets the read window and copies the `window` most recent frames of one
        channel into `destination` (room for `window` floats). */
    void readLatest (int channel, int window, float* destination) noexcept;

    int getWritePosition() const noexcept { return writePosition.load (std::memory_order_acquire); }
    int getReadWindow() const noexcept { return readWindow.load (std::memory_order_relaxed); }

private:
    std::atomic<float>* channel (int c) const noexcept { return samples.get() + (size_t) c * (size_t) size; }

    int numChannels = 0;
    int size = 0;
    std::atomic<int> readWindow { 0 };
    std::atomic<int> writePosition { 0 };
    std::unique_ptr<std::atomic<float>[]> samples;
};
