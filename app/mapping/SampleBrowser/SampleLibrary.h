// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The sound designer's private sample library: a folder under the per-user application data
    with six category folders, filled by copying audio files into it.

    Only file-system rules live here (which files count as audio, where imports go, which names
    are acceptable, what lies inside the library), so the browser panel stays a view over them.
    Message thread (it reads and writes files synchronously).
*/
namespace SampleLibrary
{
    /** The category folders in the order they are created on first use. */
    const juce::StringArray& categoryFolderNames();

    /** The library folder: per-user application data, then Velmora, GuiAssets, Samples. */
    juce::File getLibraryRoot();

    /** Creates the library folder and its category folders (existing ones are left alone). */
    void createLibraryFolders (const juce::File& root);

    /** The folder of category 1 Drums, 2 Instruments, 3 Loops, 4 One Shots, 5 Foley, 6 Effects;
        the root for any other index. */
    juce::File getCategoryFolder (const juce::File& root, int categoryIndex);

    /** The category index a folder stands for: One Shots 4, Loops 3, Foley 5, Effects 6, and 0
        for every other folder (Drums and Instruments included). */
    int categoryIndexOf (const juce::File& root, const juce::File& folder);

    /** True for .wav, .mp3, .flac, .ogg, .aiff and .aif in any letter case. */
    bool isAudioFile (const juce::File& file);

    /** The audio files directly inside `folder`, sorted by full path ignoring case. */
    juce::Array<juce::File> listAudioFiles (const juce::File& folder);

    /** True when `file` is the root or lies below it. */
    bool isInsideLibrary (const juce::File& root, const juce::File& file);

    /** "Samples" for the root, "Samples / " and the relative path below it, the full path
        elsewhere, and empty for a folder that does not exist. */
    juce::String pathLabelText (const juce::File& root, const juce::File& folder);

    /** Copies every existing audio file among `files` into `targetFolder` (created if needed)
        as a new file under its own name, or with a number appended when that name is taken
        (nonexistentChildFile; Platform::copyToFreeName, which never writes through a link put
        at the name). Returns the copies that were written; originals are never changed, and a
        copy that failed is left out, its reason (naming the file) added to `whyNot` when
        given. */
    juce::Array<juce::File> importFiles (const juce::Array<juce::File>& files, const juce::File& targetFolder,
                                         juce::StringArray* whyNot = nullptr);

    /** The entry `name` directly inside `folder`, taken literally: unlike File::getChildFile a
        name beginning with "~" stays inside the folder instead of naming a home folder. */
    juce::File childFile (const juce::File& folder, const juce::String& name);

    /** A child of `folder` at which nothing stands (a link leading nowhere counts as
        something; Platform::freeChildFile): `stem` + `extension`, else numbered by the
        framework's rule (`File::getNonexistentChildFile` without brackets): 2, 3, ... appended,
        after a "_" when `stem` ends in a digit ("Piano_C3" gives "Piano_C3_2"), and counted on
        in brackets when it ends in one ("Take (1)" gives "Take (2)"). A numbered name longer
        than the folder takes (255 bytes) is shortened: the stem gives up its last whole
        characters, the number follows a "_" (or stays in brackets), the extension stays. */
    juce::File nonexistentChildFile (const juce::File& folder, const juce::String& stem, const juce::String& extension);

    /** The samples of `project` (every SAMPLE below it) whose file is `fileOrFolder` or lies
        inside it, one line each: the sample's name and, in brackets, its preset and layer.
        Used to warn before a library file the project plays is renamed or deleted. */
    juce::StringArray samplesUsing (const juce::ValueTree& project, const juce::File& fileOrFolder);

    /** The message shown when a typed folder or file name is refused. */
    extern const char* const invalidNameMessage;

    /** Checks a typed folder or file name (already trimmed): it must not be empty and must hold
        neither a path separator nor "..", so it always names a direct child of its folder. */
    juce::Result checkEntryName (const juce::String& name);
}
