// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/MissingSamples/FolderScan.h"

#include "Utils/Platform.h"
#include "Utils/RealPath.h"

namespace
{
    // Cuts at the last dot only: "kick.old.wav" gives "kick.old". A name without a dot gives an
    // empty string, which ends the fuzzy rule in match.
    juce::String shortNameOf (const juce::String& fullName)
    {
        return fullName.containsChar ('.') ? fullName.upToLastOccurrenceOf (".", false, false) : juce::String();
    }
}

juce::String FolderScan::normaliseName (const juce::String& name)
{
    // For example, "Kick_01 - A" becomes "kick01a".
    return name.trim().removeCharacters ("-_ ").toLowerCase();
}

juce::File FolderScan::match (const Maps& maps, const juce::String& storedPath)
{
    const auto fullName = Velmora::Platform::fileNameOfStoredPath (storedPath);
    const auto shortName = shortNameOf (fullName);

    if (auto file = maps.byFullName.findByName (fullName); file != juce::File())
        return file;

    if (auto file = maps.byShortName.findByName (shortName); file != juce::File())
        return file;

    const auto wanted = normaliseName (shortName);

    // An empty string is contained in every name, so without this return the loop below could
    // accept an unrelated file.
    if (wanted.isEmpty())
        return {};

    // The first fitting name wins, with no ranking of closer matches: a wanted "kick01" accepts
    // "kick01loud" and also "kick".
    for (const auto& [name, file] : maps.byFullName.getFilesByName())
    {
        const auto candidate = normaliseName (name.containsChar ('.') ? shortNameOf (name) : name);

        if (candidate.isEmpty())
            continue;

        if ((candidate == wanted || candidate.contains (wanted) || wanted.contains (candidate)) && Velmora::Platform::isRegularFile (file))
            return file;
    }

    return {};
}

FolderScan::Result FolderScan::run (const juce::StringArray& storedPaths, const juce::File& folder, const ScanControl& control)
{
    Result result;
    control.tell (0.0, "Scanning folder for audio files...");

    const auto files = Velmora::Platform::findFilesBelow (
        folder, "*", control.shouldStop,
        [&control] (const juce::File& each) { control.tell (0.0, "Scanning " + each.getFileName() + "..."); });

    // A cancelled walk may have covered only part of the tree, so nothing is matched against it.
    if (control.stopRequested())
    {
        result.cancelled = true;
        return result;
    }

    Maps maps;

    for (const auto& file : files)
    {
        if (! MissingSampleRule::isScannedAudioFile (file))
            continue;

        // Each audio file goes into both indexes, so match can try the full name before it ignores
        // the extension.
        maps.byFullName.add (file);
        maps.byShortName.add (file, shortNameOf (file.getFileName()));
    }

    result.numDistinctNames = maps.byFullName.size();
    control.tell (0.5, "Matching " + juce::String (result.numDistinctNames) + " audio files...");

    const auto numPaths = storedPaths.size();

    for (int i = 0; i < numPaths; ++i)
    {
        if (control.stopRequested())
        {
            result.cancelled = true;
            // Drops the matches found so far, so a cancelled result carries no partial list.
            result.matches.clear();
            return result;
        }

        // Matching fills the second half of the bar: four paths report 0.5, 0.625, 0.75 and 0.875.
        control.tell (0.5 + 0.5 * i / numPaths, "Matching " + juce::String (result.numDistinctNames) + " audio files...");

        // A path without a match leaves no entry, which is why each match carries its position.
        if (auto file = match (maps, storedPaths[i]); file != juce::File())
            result.matches.emplace_back (i, file);
    }

    return result;
}
