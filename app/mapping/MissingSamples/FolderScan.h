// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/MissingSamples/MissingSampleRule.h"
#include "shell/Resolving/FileNameIndex.h"

#include <utility>

/** Finds files for missing samples by name in a folder tree the user picked.

    The tree is walked depth first (a folder's own files, then its subfolders), never leaving
    the folder through a link and never going round a link cycle; a later file of the same name
    replaces an earlier one. Each missing sample takes the first of:
      1. a file with the same full name (name and extension);
      2. a file with the same name before its last dot (another format of the same sound);
      3. a file whose name, cut at its last dot, with '-', '_' and spaces removed and in lower
         case, equals, contains or is contained in the sample's name treated the same way
         (an empty name matches nothing).
    Names are compared exactly first and then ignoring letter case, so a case-only difference
    still matches on a case-sensitive file system. Only files that exist are offered.

    Any thread but the audio thread; works on copies of the stored paths only.
*/
class FolderScan
{
public:
    struct Result
    {
        /** (position in the stored-path list, file found), in list order. */
        std::vector<std::pair<int, juce::File>> matches;
        int numDistinctNames = 0;
        bool cancelled = false;
    };

    static Result run (const juce::StringArray& storedPaths, const juce::File& folder, const ScanControl& control = {});

    /** The fuzzy rule's form of a name: trimmed, without '-', '_' and spaces, in lower case. */
    static juce::String normaliseName (const juce::String& name);

private:
    struct Maps
    {
        FileNameIndex byFullName, byShortName;
    };

    static juce::File match (const Maps& maps, const juce::String& storedPath);
};
