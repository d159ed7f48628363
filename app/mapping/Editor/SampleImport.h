// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>

class LayerParameters;

/** The rules by which audio files become samples of a layer: which files are accepted, how a
    drag from the sample browser names its files, and which root note each new sample gets
    (a note name in the file or folder name, else the pitch of the audio, else the next note
    that no sample of the layer uses yet).

    Message thread only (an import reads the files synchronously).
*/
namespace SampleImport
{
    /** First line of the text description of a drag from the sample browser; the dragged
        files' full paths follow, one per line. */
    inline constexpr const char* dragTag = "VelmoraSampleFiles";

    using UsedNotes = std::array<bool, 128>;

    /** ".wav", ".aiff", ".aif", ".mp3", ".flac", ".ogg", compared lower-cased. */
    bool hasAcceptedExtension (const juce::File& file);

    /** True when the description starts with the tag (case-sensitive). */
    bool isSampleDragDescription (const juce::String& description);

    /** The non-empty lines after the tag line; none for any other description. Lines end at
        a newline, a carriage return or both together. */
    juce::StringArray pathsFromDragDescription (const juce::String& description);

    /** The first note at or above `start` (taken modulo 128, 0 when negative), wrapping from
        127 to 0, that is not used; the start itself when every note is used. */
    int findNextFreeNote (int start, const UsedNotes& used);

    /** The note a file names or sounds at, or -1: the file name without and with extension,
        the parent folder's name, then the pitch of its first half second. */
    int detectRootNote (const juce::File& file);

    /** What one import did. */
    struct Result
    {
        int numAdded = 0;
        juce::StringArray unreadableFiles;   ///< files that exist but hold no readable audio
    };

    /** Appends each existing, readable file of `paths` to `layer`, in order, with its root
        note, key range n..n and velocities 0..127 (no undo step). `lastAssignedNote` is
        where an empty layer starts and takes the note of each added sample. A file that
        cannot be read as audio is skipped and named in the result; the others are added. */
    Result addFilesToLayer (LayerParameters& layer, const juce::StringArray& paths, int& lastAssignedNote,
                            juce::AudioFormatManager& formats);
}
