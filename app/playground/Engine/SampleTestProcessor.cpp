// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Engine/SampleTestProcessor.h"

#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

// Plays one sample file as an instrument. The factory opens the file, refuses unreadable or empty
// audio with a reason in error, and lets the constructor load it into a synthesiser. prepareToPlay
// must set the sample rate before processBlock renders.
std::unique_ptr<SampleTestProcessor> SampleTestProcessor::create (const juce::File& file, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto isFile = Velmora::Platform::isRegularFile (file);
    const auto reader = Velmora::Platform::createReaderFor (formats, file);

    if (reader == nullptr)
    {
        error = isFile ? "no audio format reads " + file.getFileName() : file.getFullPathName() + " is not a file";
        return nullptr;
    }

    if (reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0)
    {
        error = file.getFileName() + " holds no audio";
        return nullptr;
    }

    return std::unique_ptr<SampleTestProcessor> (new SampleTestProcessor (file.getFileNameWithoutExtension(), *reader));
}

SampleTestProcessor::SampleTestProcessor (const juce::String& sampleName, juce::AudioFormatReader& reader)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      name (sampleName)
{
    juce::BigInteger allNotes;
    allNotes.setRange (0, 128, true);

    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new juce::SamplerVoice());

    // The sound copies up to maxSampleSeconds of audio here, so the reader may go once create
    // returns. Attack is 2 ms and release 50 ms. Note 72, twelve semitones above the root, plays
    // at double speed.
    synth.addSound (new juce::SamplerSound (sampleName, reader, allNotes, rootNote, 0.002, 0.05, maxSampleSeconds));
}

void SampleTestProcessor::prepareToPlay (double sampleRate, int)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
}

void SampleTestProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The voices add to the buffer, so old contents would be mixed in.
    buffer.clear();
    synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
}
