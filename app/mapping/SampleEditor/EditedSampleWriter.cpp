// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/EditedSampleWriter.h"

#include "mapping/SampleEditor/StagedWavStream.h"

#include "Parameters/FileUtil.h"
#include "Utils/FileReplacement.h"
#include "Utils/Platform.h"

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

    // A folder that is not there yet takes names as long as the system's usual limit.
    const auto longest = folder.isDirectory() ? Velmora::Platform::getLongestNameIn (folder) : (size_t) 255;

    for (int number = 1;; ++number)
    {
        const auto suffix = (number == 1 ? juce::String (" (edit)") : " (edit " + juce::String (number) + ")") + ".wav";
        const auto room = longest > suffix.getNumBytesAsUTF8() ? longest - suffix.getNumBytesAsUTF8() : 0;

        // A source named as long as the folder allows gives up the last whole characters of
        // its name for the suffix.
        const auto candidate = folder.getChildFile (Velmora::Platform::firstBytesOf (base, room) + suffix);

        if (! candidate.exists())
            return candidate;
    }
}

juce::Result EditedSampleWriter::write (const juce::AudioBuffer<float>& audio, double sampleRate,
                                        const juce::File& source, juce::File& written) const
{
    if (audio.getNumSamples() == 0 || audio.getNumChannels() == 0)
        return juce::Result::fail ("There is no audio to write.");

    const auto target = nextFreeName (source);

    if (! folder.isDirectory())
    {
        const auto created = folder.createDirectory();

        if (created.failed())
            return juce::Result::fail ("Could not write " + target.getFullPathName() + ": its folder could not be made ("
                                       + created.getErrorMessage() + ").");
    }

    // Written whole under a name of its own beside the target (one that fits the folder
    // whatever the target's name), through the descriptor that made it, and given the
    // target's name only once all of it is there: a write that fails leaves nothing.
    Velmora::FileReplacement::StagedFile staged (target);

    if (staged.getStatus().failed())
        return staged.getStatus();

    auto status = juce::Result::ok();

    {
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<StagedWavStream> (staged, status);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                               (unsigned int) audio.getNumChannels(),
                                                                               bitsPerSample, {}, 0));
        if (writer == nullptr)
            return juce::Result::fail ("Could not write " + target.getFullPathName()
                                       + ": a WAV file cannot have this sample rate and channel count.");

        stream.release(); // the writer owns it now

        const auto wrote = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) && writer->flush();
        writer.reset(); // writes the header once more as it closes

        if (status.failed())
            return status;

        if (! wrote)
            return juce::Result::fail ("Could not write " + target.getFullPathName() + " completely.");
    }

    // Never in place of another file: one of that name that appeared meanwhile stays.
    if (target.exists())
        return juce::Result::fail ("Could not write " + target.getFullPathName() + ": a file of that name appeared meanwhile.");

    if (const auto committed = staged.commit(); committed.failed())
        return committed;

    written = target;
    return juce::Result::ok();
}
