// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real audio files written by the tests of the sample import: silence or a sine, in any of the
// formats the program reads.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace AppTests
{
    enum class AudioFileKind { wav16, wav24, aiff, flac, ogg };

    inline std::unique_ptr<juce::AudioFormat> makeFormat (AudioFileKind kind)
    {
        switch (kind)
        {
            case AudioFileKind::aiff: return std::make_unique<juce::AiffAudioFormat>();
            case AudioFileKind::flac: return std::make_unique<juce::FlacAudioFormat>();
            case AudioFileKind::ogg:  return std::make_unique<juce::OggVorbisAudioFormat>();
            case AudioFileKind::wav16:
            case AudioFileKind::wav24: break;
        }

        return std::make_unique<juce::WavAudioFormat>();
    }

    /** Writes `seconds` of a mono sine at `frequencyHz` (silence for 0) at 44.1 kHz; true when
        the file was written. */
    inline bool writeAudioFile (const juce::File& file, AudioFileKind kind, double frequencyHz, double seconds = 0.6)
    {
        constexpr double sampleRate = 44100.0;
        const auto length = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> audio (1, length);

        for (int i = 0; i < length; ++i)
            audio.setSample (0, i, frequencyHz > 0.0 ? (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate))
                                                     : 0.0f);

        file.getParentDirectory().createDirectory();
        file.deleteFile();
        auto format = makeFormat (kind);
        const int bits = kind == AudioFileKind::wav24 || kind == AudioFileKind::flac ? 24 : 16;
        auto stream = file.createOutputStream();

        if (stream == nullptr)
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, 1, bits, {},
                                                                                  kind == AudioFileKind::ogg ? 5 : 0));

        if (writer == nullptr)
            return false;

        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, length);
    }
}
