// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Engine/PreviewStream.h"

#include "Utils/RetiredObjects.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

/** Plays single audio files on top of the engine: the sample browser's and the editors' preview.

    The file is decoded ahead on the thread "SamplePreviewReadAhead"; the audio thread only
    drains what was decoded. Each file fades in over its first 128 samples, across blocks.
    Never registered with a device manager: its owner forwards the device start and stop and
    calls `renderPreview` from its own audio callback.

    Threads: `playFile` and `stop` on the message thread; `audioDeviceAboutToStart` and
    `audioDeviceStopped` while no block runs; `renderPreview` on the audio thread, where it
    neither allocates nor locks. A stream the message thread drops is kept alive for a while,
    since a block that began just before may still read it.
*/
class SamplePreviewManager final : public juce::AudioIODeviceCallback
{
public:
    static constexpr int fadeInSamples = 128;

    SamplePreviewManager();
    ~SamplePreviewManager() override;

    /** Plays the file from its start; a file no registered format can read stops the preview. */
    void playFile (const juce::File& file);
    void stop();

    bool isPlaying() const noexcept { return playing.load(); }

    /** Prepares for a device without one (tests, the Playground). */
    void prepare (double sampleRate, int blockSize, int numOutputChannels);

    /** Audio thread: adds the preview into the first channels of `outputs`. */
    void renderPreview (float* const* outputs, int numChannels, int numSamples) noexcept;

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override {}

private:
    void renderPiece (float* const* outputs, int numChannels, int offset, int numSamples) noexcept;

    juce::AudioFormatManager formatManager;
    juce::TimeSliceThread readAheadThread { "SamplePreviewReadAhead" };
    std::unique_ptr<PreviewStream> currentSource;
    std::atomic<PreviewStream*> audioSource { nullptr };
    Velmora::RetiredObjects<PreviewStream> retiredSources;

    juce::AudioBuffer<float> tempBuffer;
    double sampleRate = 44100.0;
    std::atomic<int> fadeRemaining { 0 };
    std::atomic<bool> playing { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePreviewManager)
};
