// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Resolving/SampleResolver.h"

#include "Utils/Platform.h"

namespace SampleResolver
{
namespace
{
    // Searches the project folder and its parent for the files of missing samples. run collects
    // the audio files, indexes them by name, derives one moved-folder change from a file it finds
    // and then relocates each missing path. It reports progress through ScanControl and asks it
    // between steps whether to stop. A stopped run returns an empty result marked cancelled, not a
    // partial one.
    void appendAccepted (juce::Array<juce::File>& into, const juce::File& folder,
                         const std::function<bool (const juce::File&)>& accept, const ScanControl& control)
    {
        for (const auto& file : Velmora::Platform::findFilesBelow (folder, "*", control.shouldStop))
            if (accept (file))
                into.add (file);
    }

    Result cancelledResult()
    {
        Result result;
        result.cancelled = true;
        return result;
    }
}

juce::Array<juce::File> collectNear (const juce::File& searchRoot, const std::function<bool (const juce::File&)>& accept,
                                     const ScanControl& control, const juce::String& parentStatus)
{
    juce::Array<juce::File> files;
    appendAccepted (files, searchRoot, accept, control);

    // The list may be incomplete after a stop, so a caller that passes a stop test has to ask it
    // again, as run does.
    if (control.stopRequested())
        return files;

    control.tell (0.2, parentStatus);

    // A root directory is its own parent in JUCE; without this test it would be scanned twice.
    if (const auto parent = searchRoot.getParentDirectory(); parent != searchRoot)
        appendAccepted (files, parent, accept, control);

    return files;
}

Result run (const juce::StringArray& storedPaths, const juce::File& searchRoot, const ScanControl& control)
{
    control.tell (0.0, "Scanning project folder for audio files...");
    const auto files = collectNear (searchRoot, MissingSampleRule::isScannedAudioFile, control, "Scanning parent folder...");

    if (control.stopRequested())
        return cancelledResult();

    control.tell (0.4, "Building file index...");
    FileNameIndex index;

    for (const auto& file : files)
        index.add (file);

    control.tell (0.5, "Detecting path changes...");
    Result result;

    for (const auto& path : storedPaths)
    {
        if (control.stopRequested())
            return cancelledResult();

        if (path.isEmpty())
            break;

        if (const auto found = index.find (path); found != juce::File())
        {
            // One found file is enough: relocate tries its change on the paths below and keeps the
            // outcome only where a file exists.
            result.change = FileNameIndex::detectPathChange (path, found.getFullPathName());
            break;
        }
    }

    control.tell (0.6, "Matching samples...");
    const auto numPaths = storedPaths.size();

    for (int i = 0; i < numPaths; ++i)
    {
        if (control.stopRequested())
            return cancelledResult();

        // 0.4 * i is a double, so the division cuts nothing off: with 4 paths, i = 2 gives 0.6 +
        // 0.8 / 4 = 0.8.
        control.tell (0.6 + 0.4 * i / numPaths, "Matching samples...");
        const auto& path = storedPaths[i];

        if (path.isEmpty() || ! MissingSampleRule::isMissing (path))
            continue;

        // `i` is the position in `storedPaths`, skipped entries included, so the caller can match
        // each new path to its sample.
        if (const auto now = index.relocate (result.change, path); now.isNotEmpty())
            result.resolved.emplace_back (i, now);
    }

    return result;
}
}
