// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/MissingSamples/MissingSampleRule.h"
#include "shell/Resolving/FileNameIndex.h"

#include <utility>

/** Finds the files of missing samples near the project: in the project's folder and its
    parent, by a moved-folder rule learnt from one found file, else by file name.

    Steps (the status texts are what the progress window shows):
      1. "Scanning project folder for audio files..." - every audio file below the folder;
      2. "Scanning parent folder..." - the same below its parent;
      3. "Building file index..." - indexed by file name, a later file replacing an earlier one;
      4. "Detecting path changes..." - the first sample whose name is indexed gives the change;
      5. "Matching samples..." - each sample whose stored file is missing takes the file under
         the changed prefix when it exists, else the indexed file of its name.
    Scans never leave their folder through a link and end on link cycles. A stopped run comes
    back cancelled and empty.

    Any thread but the audio thread; works on copies of the stored paths only.
*/
namespace SampleResolver
{
    struct Result
    {
        /** (position in the stored-path list, new full path), in list order. */
        std::vector<std::pair<int, juce::String>> resolved;
        FileNameIndex::PathChange change;
        bool cancelled = false;
    };

    Result run (const juce::StringArray& storedPaths, const juce::File& searchRoot, const ScanControl& control = {});

    /** The audio files below the folder, then below its parent (when it has another one). */
    juce::Array<juce::File> collectNear (const juce::File& searchRoot, const std::function<bool (const juce::File&)>& accept,
                                         const ScanControl& control, const juce::String& parentStatus);
}
