// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/Editor/SampleImport.h"

#include "mapping/RootNotes/RootNoteDetection.h"

#include "Parameters/LayerParameters.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

namespace SampleImport
{
namespace
{
    // Negative input becomes 0 and larger input wraps, so -1 gives 0 and 130 gives 2. The result
    // can index a UsedNotes array directly.
    int wrapNote (int note) noexcept
    {
        return note < 0 ? 0 : note % 128;
    }

    bool isReadableAudio (const juce::File& file, juce::AudioFormatManager& formats)
    {
        // A reader that opens but reports no channels or no samples counts as unreadable too, so
        // the import names such a file instead of adding it.
        const auto reader = Velmora::Platform::createReaderFor (formats, file);
        return reader != nullptr && reader->numChannels > 0 && reader->lengthInSamples > 0;
    }

    /** Where the notes of a layer that already holds samples continue: the first free note
        above the highest root in use. */
    int continuationNote (const LayerParameters& layer, UsedNotes& used)
    {
        int highest = -1;

        for (int i = 0; i < layer.getSampleParametersSize(); ++i)
        {
            if (auto* sample = layer.getSampleParameters (i))
            {
                // Clamped before it is used as an index: a root of 130 marks note 127.
                const auto root = juce::jlimit (0, 127, sample->getRootNote());
                used[(size_t) root] = true;
                highest = juce::jmax (highest, root);
            }
        }

        // -1 tells addFilesToLayer that the layer has no samples. With roots 60 and 64 the search
        // starts at 65; with 127 in use it starts again at 0.
        return highest < 0 ? -1 : findNextFreeNote ((highest + 1) % 128, used);
    }
}

bool hasAcceptedExtension (const juce::File& file)
{
    static const juce::StringArray accepted { ".wav", ".aiff", ".aif", ".mp3", ".flac", ".ogg" };
    return accepted.contains (file.getFileExtension().toLowerCase());
}

bool isSampleDragDescription (const juce::String& description)
{
    return description.startsWith (dragTag);
}

juce::StringArray pathsFromDragDescription (const juce::String& description)
{
    juce::StringArray paths;

    if (! isSampleDragDescription (description))
        return paths;

    juce::StringArray lines;
    lines.addLines (description);   // "\n", "\r" and "\r\n" all end a line

    // Index 0 is the tag line itself, so the paths begin at 1.
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].isNotEmpty())
            paths.add (lines[i]);

    return paths;
}

int findNextFreeNote (int start, const UsedNotes& used)
{
    const auto first = wrapNote (start);

    // The 128 steps visit each note once, so the loop ends even when every note is taken. With
    // 126, 127 and 0 used, a start of 126 gives 1.
    for (int step = 0; step < 128; ++step)
        if (const auto note = (first + step) % 128; ! used[(size_t) note])
            return note;

    return first;
}

int detectRootNote (const juce::File& file)
{
    // Text is tried before audio, so a name that yields a note spares the pitch analysis.
    for (const auto& text : { file.getFileNameWithoutExtension(), file.getFileName(), file.getParentDirectory().getFileName() })
        if (const auto note = RootNoteDetection::parseRootNote (text); note >= 0)
            return note;

    return RootNoteDetection::detectRootNoteFromAudio (file);
}

Result addFilesToLayer (LayerParameters& layer, const juce::StringArray& paths, int& lastAssignedNote,
                        juce::AudioFormatManager& formats)
{
    Result result;

    if (paths.isEmpty())
        return result;

    // Starts all false. continuationNote marks the layer's roots in it, so that call must come
    // before the searches below.
    UsedNotes used {};
    const auto continued = continuationNote (layer, used);
    // An empty layer starts on lastAssignedNote itself, not the note after it: 60 gives 60.
    auto nextNote = continued >= 0 ? continued : wrapNote (lastAssignedNote);

    for (const auto& path : paths)
    {
        // juce::File expects an absolute path, so other text is dropped before one is built; it is
        // not listed as unreadable.
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);

        if (! Velmora::Platform::isRegularFile (file))
            continue;

        if (! isReadableAudio (file, formats))
        {
            result.unreadableFiles.add (file.getFullPathName());
            continue;
        }

        auto note = detectRootNote (file);

        // Without a detected note the file continues at nextNote. A detected note already in use
        // moves up: a second file for 60 gets 61 if that is free. Once all 128 notes are used, the
        // search returns its start and notes repeat.
        if (note < 0 || note > 127)
            note = findNextFreeNote (nextNote, used);
        else if (used[(size_t) note])
            note = findNextFreeNote (note, used);

        note = juce::jlimit (0, 127, note);
        lastAssignedNote = note;
        used[(size_t) note] = true;
        // Updated after detected notes as well, so a file without one follows the sample added
        // just before it: after 72 comes 73, if free.
        nextNote = findNextFreeNote ((note + 1) % 128, used);

        layer.addSample (file, note, note, note, 0, 127);
        ++result.numAdded;
    }

    return result;
}
}
