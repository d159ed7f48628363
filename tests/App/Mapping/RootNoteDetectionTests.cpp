// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/RootNotes/RootNoteDetection.h"

#include "Support/TestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <functional>

namespace RootNoteDetectionTests
{
using namespace RootNoteDetection;

namespace
{
    // This rate goes into the WAV header and also sets the phase step in sine(), so a generated
    // tone has its nominal frequency only while both use the same constant.
    constexpr double sampleRate = 44100.0;

    /** Writes a 16-bit WAV file whose channel c, sample i is `sample (c, i)`. */
    juce::File writeWav (const juce::File& file, int numChannels, int numSamples,
                         const std::function<float (int, int)>& sample)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, sample (c, i));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
        // The writer takes over the stream only when it is created successfully. Until then the
        // unique_ptr keeps the stream, so a null writer leaks nothing.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 16, {}, 0));

        if (writer == nullptr)
            ADD_FAILURE() << "cannot write " << file.getFullPathName();
        else
        {
            stream.release();
            // The writer is destroyed when the function returns, which completes the WAV header,
            // so the caller can read the file straight away.
            writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
        }

        return file;
    }

    // Returns a generator that ignores the channel, so every channel gets the same tone. The
    // frequency and amplitude are captured by value because the function outlives this call.
    std::function<float (int, int)> sine (double frequencyHz, float amplitude = 0.5f)
    {
        return [=] (int, int i)
        {
            return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate);
        };
    }
}

TEST (RootNoteDetection, NoteNamesInTexts)
{
    struct Case { const char* text; int note; };

    // The expected notes follow (octave + 2) * 12 + semitone. D#3 is 5 * 12 + 3 = 63, and Cb4
    // drops one below 72 to 71. G#8 would be 128, one past the MIDI range, so it gives -1.
    const Case cases[] = {
        // Plain names and the octave convention (C3 = 60, C-2 = 0, G8 = 127).
        { "C3", 60 }, { "c3", 60 }, { "D#3", 63 }, { "Eb3", 63 }, { "EB3", 63 }, { "F#2", 54 },
        { "A-1", 21 }, { "Bb-1", 22 }, { "Cb4", 71 }, { "B#3", 72 }, { "C-2", 0 }, { "G8", 127 },
        { "G#8", -1 }, { "C10", -1 }, { "", -1 },
        // Names inside file and folder names.
        { "Piano_C3_soft", 60 }, { "PianoC3", 60 }, { "Strings_db5", 85 }, { "Pad A2 long.wav", 57 },
        { "Cello-f#1", 42 }, { "01_g2", 55 },
        // Digits after a word are no octave: a lower-case letter after a letter starts no name.
        { "Snare02", -1 }, { "Pad01", -1 }, { "Kick", -1 }, { "Sub12_C3", 60 }, { "Vibe02 E3", 64 },
        // The first name found decides, even when it does not convert.
        { "C10_D3", -1 }, { "G#8 and C3", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (parseRootNote (juce::String::fromUTF8 (c.text)), c.note);
    }
}

TEST (RootNoteDetection, MalformedNoteNamesGiveNoNote)
{
    struct Case { const char* name; int note; };

    // These go straight to the converter, with no search through a longer text. The huge octaves
    // check that a number too large for an int, or one that would overflow once multiplied by 12,
    // gives -1 rather than a wrapped note. A space or a plus sign before the octave is accepted.
    const Case cases[] = {
        { "C", -1 }, { "C#", -1 }, { "Db", -1 }, { "H3", -1 }, { "Cx", -1 }, { "C#x", -1 },
        { "C99999999999", -1 }, { "B#2147483647", -1 }, { "Cb-2147483648", -1 }, { "C-3", -1 }, { "C 3", 60 }, { "c+3", 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (noteNameToMidiNote (c.name), c.note);
    }
}

TEST (RootNoteDetection, PitchOfGeneratedTones)
{
    const Velmora::Testing::TempFolder folder;
    const auto half = (int) (sampleRate / 2);

    struct Case
    {
        const char* label;
        int numChannels, numSamples;
        std::function<float (int, int)> sample;
        int note;
    };

    // The fixed seed makes the noise the same in every run. The noise case captures this object by
    // reference, so it has to be declared before the table.
    juce::Random random (7);
    // The note is 69 + 12 * log2 (f / 440), rounded: 1000 Hz gives 83.2, so 83. 3000 Hz would be
    // about 102, a valid MIDI note, so its -1 comes from the detector's pitch limits and not from
    // the MIDI range.
    const Case cases[] = {
        { "440 Hz", 1, half, sine (440.0), 69 },
        { "1000 Hz", 1, half, sine (1000.0), 83 },
        { "40 Hz is too low", 1, half, sine (40.0), -1 },
        { "3000 Hz is too high", 1, half, sine (3000.0), -1 },
        { "one sample", 1, 1, sine (440.0), -1 },
        { "silence", 1, half, [] (int, int) { return 0.0f; }, -1 },
        { "noise below the threshold", 1, half, [&random] (int, int) { return random.nextFloat() * 0.08f - 0.04f; }, -1 },
        { "only the first half second counts", 1, 3 * half,
          [] (int c, int i) { return i < (int) sampleRate / 2 ? 0.0f : sine (440.0) (c, i); }, -1 },
        { "stereo, one channel silent", 2, half, [] (int c, int i) { return c == 0 ? sine (440.0) (c, i) : 0.0f; }, 69 },
        // The average of two opposite channels is silence; channel 0 alone would give 69.
        { "stereo, opposite channels", 2, half, [] (int c, int i) { return (c == 0 ? 1.0f : -1.0f) * sine (440.0) (c, i); }, -1 },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case gets its own file name because JUCE opens an output stream on an existing file
        // at its end, which would append a second WAV to the first.
        const auto file = writeWav (folder / ("tone" + juce::String (number++) + ".wav"), c.numChannels, c.numSamples, c.sample);
        EXPECT_EQ (detectRootNoteFromAudio (file), c.note);
    }
}

TEST (RootNoteDetection, FilesThatHoldNoAudioGiveNoNote)
{
    const Velmora::Testing::TempFolder folder;
    // The name holds a valid note, so a result of 60 here would mean that the detector had looked
    // at the name instead of the audio.
    const auto text = folder / "notes C3.wav";
    ASSERT_TRUE (text.replaceWithText ("not audio at all"));

    EXPECT_EQ (detectRootNoteFromAudio (text), -1);
    EXPECT_EQ (detectRootNoteFromAudio (folder / "missing.wav"), -1);
    EXPECT_EQ (detectRootNoteFromAudio (folder.getFile()), -1);
    EXPECT_EQ (detectRootNoteFromAudio (juce::File()), -1);
}
}
