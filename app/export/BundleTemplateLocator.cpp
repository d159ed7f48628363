// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/BundleTemplateLocator.h"

#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <mutex>
#include <optional>

namespace BundleTemplateLocator
{
namespace
{
    // The loop in find counts the program's own folder as step 0, so 6 covers that folder and five
    // levels above it.
    constexpr int maxBuildFolders = 6;
    // Compared with the bundle's age in fractional hours. Passing it only adds a warning to the
    // log; the bundle is returned all the same.
    constexpr double staleHours = 1.0;

    const TemplateKind instrument { "Velmora.vst3", "plugin/VelmoraInstrument_artefacts/<config>/VST3",
                                    "Instrument Plugin (VelmoraInstrument)" };
    const TemplateKind effect { "VelmoraFX.vst3", "plugin/VelmoraEffect_artefacts/<config>/VST3",
                                "FX Plugin (VelmoraEffect)" };

    // Guards machineWideReplacement, which an export may read on one thread while another sets it.
    std::mutex machineWideLock;
    // Without a value the system's VST3 folders apply. A list that is set but empty is different:
    // it means that no machine-wide folder is tried at all.
    std::optional<juce::Array<juce::File>> machineWideReplacement;

    // The build types a build folder may hold templates of; the newest bundle wins.
    const char* const buildTypes[] { "Release", "RelWithDebInfo", "Debug", "MinSizeRel" };

    // The order of the list is the order of preference, because find takes the first place that is
    // a directory.
    juce::Array<juce::File> installedPlaces (const TemplateKind& kind, const juce::File& programFile)
    {
        using Velmora::Platform::Folder;

        juce::Array<juce::File> places {
            programFile.getParentDirectory().getChildFile ("Templates"),
            Velmora::Platform::getFolder (Folder::programFiles).getChildFile ("Velmora").getChildFile ("Templates"),
            Velmora::Platform::getFolder (Folder::commonVST3)
        };

        // This call locks machineWideLock, which is not recursive, so the lock must not be held on
        // the way in here.
        places.addArray (getMachineWideFolders());

        // Turns each folder into the path of the bundle inside it. It has to follow addArray, or
        // the machine-wide entries would stay bare folders, which exist and would be taken for
        // templates.
        for (auto& place : places)
            place = place.getChildFile (kind.bundleName);

        return places;
    }

    // Gives an invalid File when the folder holds no .vst3 directory. Of bundles with equal times
    // the first one listed stays.
    juce::File newestBundleIn (const juce::File& folder)
    {
        juce::File chosen;
        juce::Time chosenTime;

        for (const auto& bundle : Velmora::Platform::listFolder (folder, juce::File::findDirectories, "*.vst3"))
        {
            const auto time = bundle.getLastModificationTime();

            // The first bundle is taken whatever its time; the comparison of times only decides
            // from the second on.
            if (chosen == juce::File() || time > chosenTime)
            {
                chosen = bundle;
                chosenTime = time;
            }
        }

        return chosen;
    }
}

juce::Array<juce::File> getMachineWideFolders()
{
    // The result is copied while the lock is held, so the caller's list is its own and later
    // replacements do not touch it.
    const std::lock_guard<std::mutex> guard (machineWideLock);
    return machineWideReplacement.has_value() ? *machineWideReplacement : Velmora::Platform::getSystemVST3Folders();
}

void setMachineWideFolders (juce::Array<juce::File> folders)
{
    const std::lock_guard<std::mutex> guard (machineWideLock);
    machineWideReplacement = std::move (folders);
}

const TemplateKind& kindFor (int pluginType)
{
    return pluginType == 0 ? instrument : effect;
}

juce::File find (int pluginType, const juce::File& programFile, const std::function<void (const juce::String&)>& log)
{
    const auto& kind = kindFor (pluginType);

    for (const auto& place : installedPlaces (kind, programFile))
    {
        // An empty std::function would throw when called, so callers must pass a log that can be
        // called.
        log ("Checking installed template: " + place.getFullPathName());

        if (place.isDirectory())
        {
            log ("Found installed template VST3 at: " + place.getFullPathName());
            return place;
        }
    }

    auto folder = programFile.getParentDirectory();

    // For JUCE the parent of a root is the root itself, so this condition does not end the climb
    // there; the isRoot test at the bottom does.
    for (int i = 0; i < maxBuildFolders && folder.getParentDirectory().exists(); ++i)
    {
        log ("Searching for artifacts in: " + folder.getFullPathName());
        juce::File found;
        bool anyCandidate = false;

        for (const auto* buildType : buildTypes)
        {
            const auto candidate = folder.getChildFile (juce::String (kind.buildOutputPath).replace ("<config>", buildType));

            if (! candidate.isDirectory())
                continue;

            log ("Checking candidate: " + candidate.getFullPathName());
            anyCandidate = true;

            // Bundles compete across build types by time alone: Debug built at 10:05 beats Release
            // built at 10:00. On a tie the type listed first in buildTypes stays.
            if (const auto bundle = newestBundleIn (candidate);
                bundle != juce::File() && (found == juce::File() || bundle.getLastModificationTime() > found.getLastModificationTime()))
                found = bundle;
        }

        if (anyCandidate)
        {
            if (found != juce::File())
            {
                const auto modified = found.getLastModificationTime();
                log ("Found built VST3 at: " + found.getFullPathName());
                log ("  Modified: " + modified.formatted ("%d %b %Y %I:%M:%S %p"));

                const auto ageHours = (juce::Time::getCurrentTime() - modified).inHours();

                // The cast drops the fraction, so a bundle 2.9 hours old is logged as 2 hours old.
                if (ageHours > staleHours)
                    log ("  WARNING: Binary is " + juce::String ((int) ageHours) + " hours old - may be stale!");

                // The nearest folder with a bundle ends the search, even if a folder further up
                // holds a newer one.
                return found;
            }

            log ("Candidate directory exists but contains no valid .vst3 folders");
        }

        if (folder.isRoot())
            break;

        folder = folder.getParentDirectory();
    }

    return {};
}
}
