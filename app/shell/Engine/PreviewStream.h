// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

/** One audio file on its way to the sample preview: a read-ahead thread decodes it (converted
    to the output rate) into a lock-free ring buffer that the audio thread drains.

    Message thread: construction and `fillAhead` before the stream is handed to the thread.
    Read-ahead thread: `useTimeSlice`. Audio thread: `read`, `isFinished`. Mono files come out
    on both channels; files with more channels give their first two.
*/
class PreviewStream final : public juce::TimeSliceClient
{
public:
    static constexpr int channels = 2;
    static constexpr int ringSamples = 32768;

    PreviewStream (std::unique_ptr<juce::AudioFormatReader> reader, double outputSampleRate);
    ~PreviewStream() override;

    /** Decodes until the ring is full or the file ends (used to have audio ready at once). */
    void fillAhead();

    /** Audio thread: moves up to `numSamples` samples into the start of `destination`'s first
        channels; returns how many there were (the rest is left untouched). */
    int read (juce::AudioBuffer<float>& destination, int numSamples) noexcept;

    /** Everything decoded has been read. */
    bool isFinished() const noexcept;

    int useTimeSlice() override;

private:
    /** Decodes one chunk into the ring; false when there was no room or nothing left. */
    bool decodeChunk();

    static constexpr int chunkSamples = 2048;

    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    juce::AudioSource* source = nullptr;
    const int fileChannels;
    const juce::int64 totalOutputSamples;
    juce::int64 decodedSamples = 0;

    juce::AbstractFifo fifo { ringSamples };
    juce::AudioBuffer<float> ring { channels, ringSamples };
    juce::AudioBuffer<float> chunk;
    std::atomic<bool> allDecoded { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewStream)
};
