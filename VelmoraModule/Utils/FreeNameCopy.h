// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Copies of a file made as new files in a folder, under a name nothing else has there: how
    the sample library and the image assets take in what the user imports. Another account
    may write such a folder (a group's sample folder) and put anything at a name, a link to
    a file of the user's included: a name is free only where nothing stands, and a copy takes
    it only while it is still free, never writing through a link. Any thread but the audio
    thread; touches only the file system. */
namespace Velmora::Platform
{
    /** A child of `folder` at which nothing stands (no file, folder or link, not even one
        leading nowhere): `stem` + `extension`, else numbered by the framework's rule
        (`File::getNonexistentChildFile` without brackets): 2, 3, ... appended, after a "_"
        when `stem` ends in a digit ("Piano_C3" gives "Piano_C3_2"), and counted on in
        brackets when it ends in one ("Take (1)" gives "Take (2)"). A numbered name longer
        than the folder takes (255 bytes) is shortened: the stem gives up its last whole
        characters, the number follows a "_" (or stays in brackets), the extension stays. The
        name is taken literally: one beginning with "~" stays inside the folder. */
    juce::File freeChildFile (const juce::File& folder, const juce::String& stem, const juce::String& extension);

    /** What copyToFreeName made. */
    struct FreeNameCopy
    {
        juce::Result result = juce::Result::ok(); ///< why no copy was made (naming the file and the reason)
        juce::File copy;                           ///< the new file, when one was made
    };

    /** Copies the regular file at `source` into `folder` as a new file named after it, at the
        first free name (freeChildFile): written whole under a temporary name beside it first,
        then given the name only while nothing stands there (FileReplacement::StagedFile's
        new files). Where something was put at the name meanwhile, the next free name is
        taken. A copy that cannot be made whole leaves nothing behind and says why. The copy
        is a new file of the user's (FileReplacement::newFileMode less the umask, or what the
        folder's default access list gives), whatever the source's mode (a sample from a
        read-only disc included), so that the members of a group that shares the folder may
        change it as its maker may. */
    FreeNameCopy copyToFreeName (const juce::File& source, const juce::File& folder);
}
