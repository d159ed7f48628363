// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/EditedSampleWriter.h"

#include "Parameters/FileUtil.h"

EditedSampleWriter::EditedSampleWriter (const juce::File& f) : folder (f) {}

juce::File EditedSampleWriter::defaultFolder()
{
    return FileUtil::getEditedSamplesDirectory();
}

namespace
{
    /** "kick (edit 2)" gives "kick": edits of edits keep the original's name. */
    juce::String withoutEditSuffix (const juce::String& name)
    {
        const int at = name.lastIndexOf (" (edit");

        if (at < 0 || ! name.endsWithChar (')'))
            return name;

        const auto number = name.substring (at + 6, name.length() - 1).trim();

        if (number.isEmpty() || number.containsOnly ("0123456789"))
            return name.substring (0, at);

        return name;
    }
}

juce::File EditedSampleWriter::nextFreeName (const juce::File& source) const
{
    auto base = withoutEditSuffix (source.getFileNameWithoutExtension().trim()).trim();

    if (base.isEmpty())
        base = "sample";

    for (int number = 1;; ++number)
    {
        const auto suffix = number == 1 ? juce::String (" (edit)") : " (edit " + juce::String (number) + ")";
        const auto candidate = folder.getChildFile (base + suffix + ".wav");

        if (! candidate.exists())
            return candidate;
    }
}

juce::Result EditedSampleWriter::write (const juce::AudioBuffer<float>& audio, double sampleRate,
                                        const juce::File& source, juce::File& written) const
{
    if (audio.getNumSamples() == 0 || audio.getNumChannels() == 0)
        return juce::Result::fail ("There is no audio to write.");

    if (! folder.isDirectory())
    {
        const auto created = folder.createDirectory();

        if (created.failed())
            return juce::Result::fail ("Cannot create the folder " + folder.getFullPathName() + ": " + created.getErrorMessage());
    }

    const auto target = nextFreeName (source);
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        auto stream = temporary.getFile().createOutputStream (16384);

        if (stream == nullptr || stream->failedToOpen())
            return juce::Result::fail ("Cannot write to " + temporary.getFile().getFullPathName());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                               (unsigned int) audio.getNumChannels(),
                                                                               bitsPerSample, {}, 0));
        if (writer == nullptr)
            return juce::Result::fail ("Cannot write a WAV file with this sample rate and channel count.");

        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return juce::Result::fail ("Writing " + target.getFileName() + " failed.");

        if (! writer->flush())
            return juce::Result::fail ("Writing " + target.getFileName() + " failed.");
    }

    // Renaming never replaces: a file of that name appearing meanwhile makes this fail.
    if (target.exists() || ! temporary.getFile().moveFileTo (target))
        return juce::Result::fail ("Cannot store " + target.getFullPathName());

    written = target;
    return juce::Result::ok();
}
