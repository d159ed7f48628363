// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes the audio of an edited sample as a new 24-bit WAV file in the edited-samples folder.

    Every write makes a file of its own, named after the source ("kick.flac" gives "kick
    (edit).wav", then "kick (edit 2).wav", ..., and an edit of an edit keeps that base name; a
    source named as long as the folder allows gives up the last characters of its name for the
    suffix), so no existing file is ever replaced: not the original, not another project's
    edit, not an earlier edit that the undo history can still point back to. The data goes to
    a staged file beside it first (`FileReplacement::StagedFile`, whose name fits the folder
    whatever the file's) and takes its final name only once all of it is there; a failed write
    leaves no file behind, and says which file it was to write and what the system said
    ("Could not write …/kick (edit).wav: No space left on device").

    Message thread (or any one thread at a time per folder).
*/
class EditedSampleWriter
{
public:
    /** Writes into `folder`, creating it on the first write. */
    explicit EditedSampleWriter (const juce::File& folder);

    /** user application data / Thornquill / Velmora / Edited Samples. */
    static juce::File defaultFolder();

    /** Writes the whole buffer. On success `written` is the new file. */
    juce::Result write (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& source,
                        juce::File& written) const;

    static constexpr int bitsPerSample = 24;

private:
    juce::File nextFreeName (const juce::File& source) const;

    juce::File folder;
};
