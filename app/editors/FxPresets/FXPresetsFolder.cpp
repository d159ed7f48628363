// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/FxPresets/FXPresetsFolder.h"

#include "Parameters/FileUtil.h"
#include "Utils/Platform.h"

namespace
{
    // Picks the folder for FX chain presets by trying places in order: folders at and above a
    // start folder, then two folders under the user's documents. The overload that takes stops
    // does the search, and the others only prepare its arguments, one from the running program and
    // one from a start folder whose root becomes the single stop. No result is kept, so each call
    // looks at the disk again.
    constexpr int maxFoldersSearched = 7; // the start folder and up to six ancestors

    const char* const candidatePaths[] { "FX Presets", "Presets/FX Chains", "Presets/FX", "Assets/FX Presets" };

    juce::File presetsFolderUnder (const juce::File& documentsFolder, const juce::String& productName,
                                   const juce::String& subFolder)
    {
        auto base = documentsFolder.getChildFile (productName);

        // An empty subFolder adds no level, so productName "Synth" gives Synth/Presets/FX Chains.
        if (subFolder.isNotEmpty())
            base = base.getChildFile (subFolder);

        return base.getChildFile ("Presets").getChildFile ("FX Chains");
    }
}

juce::File findFXPresetsFolder (const juce::File& startFolder, const juce::Array<juce::File>& stops,
                                const juce::File& documentsFolder, const juce::String& productName,
                                const juce::String& subFolder)
{
    juce::StringArray candidates;

    for (const auto* path : candidatePaths)
        candidates.add (path);

    if (const auto found = FileUtil::findFolderUpwards (startFolder, maxFoldersSearched, candidates, stops); found != juce::File())
        return found;

    const auto fallback = presetsFolderUnder (documentsFolder, productName, subFolder);

    if (fallback.isDirectory())
        return fallback;

    // Used only if it already exists; this path is not created here. It equals the fallback when
    // productName is "Velmora" and subFolder is empty.
    const auto programFolder = presetsFolderUnder (documentsFolder, "Velmora", {});

    if (programFolder.isDirectory())
        return programFolder;

    (void) fallback.createDirectory();
    return fallback;
}

juce::File findFXPresetsFolder (const juce::File& startFolder, const juce::File& documentsFolder,
                                const juce::String& productName, const juce::String& subFolder)
{
    auto root = startFolder;

    // JUCE returns a root as its own parent, which ends the loop.
    while (root.getParentDirectory() != root)
        root = root.getParentDirectory();

    return findFXPresetsFolder (startFolder, { root }, documentsFolder, productName, subFolder);
}

juce::File getFXPresetsFolder (const juce::String& productName, const juce::String& subFolder)
{
    const auto executableFolder = Velmora::Platform::getExecutableFile().getParentDirectory();
    const auto documents = Velmora::Platform::getFolder (Velmora::Platform::Folder::userDocuments);
    return findFXPresetsFolder (executableFolder, FileUtil::getUpwardSearchStops(), documents, productName, subFolder);
}
