// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/OwnedAreas.h"

#include "Worker/SafePaths.h"

namespace Velmora::Installer
{
juce::File OwnedAreas::Place::path() const
{
    auto result = fixedFolder;

    for (const auto& step : steps)
        result = result.getChildFile (step);

    return result;
}

OwnedAreas::OwnedAreas (const InstallRoots& roots, const juce::File& installFolder)
    : OwnedAreas (roots, juce::Array<juce::File> { installFolder })
{
}

OwnedAreas::OwnedAreas (const InstallRoots& roots, const juce::Array<juce::File>& installFolders)
{
    places.add ({ roots.userData, { "Thornquill", "Velmora" }, true });
    places.add ({ roots.userData, { "Velmora", InstallNames::assetsFolder }, true });
    places.add ({ roots.vst3Folder, { InstallNames::instrumentBundle }, true });
    places.add ({ roots.vst3Folder, { InstallNames::effectBundle }, true });
    places.add ({ roots.desktop, { InstallNames::shortcutFile }, false });
    places.add ({ roots.applicationMenu, { "Velmora", InstallNames::shortcutFile }, false });

    // In the install folder, only what the installer puts there: the folder may be one the
    // user keeps other files in.
    for (const auto& installFolder : installFolders)
    {
        if (installFolder == juce::File() || installFolder.getParentDirectory() == installFolder)
            continue;

        const auto parent = installFolder.getParentDirectory();
        const auto name = installFolder.getFileName();
        places.add ({ parent, { name, InstallNames::programFile }, false });

        for (const auto* inTemplates : { InstallNames::instrumentBundle, InstallNames::effectBundle, InstallNames::assetsFolder })
            places.add ({ parent, { name, InstallNames::templatesFolder, inTemplates }, true });
    }
}

std::optional<OwnedAreas::Located> OwnedAreas::locateFile (const juce::File& file) const
{
    for (const auto& place : places)
    {
        if (place.fixedFolder == juce::File())
            continue;

        if (! place.holdsFiles)
        {
            if (file == place.path())
                return Located { place.fixedFolder, place.steps };

            continue;
        }

        if (const auto below = SafePaths::stepsBelow (place.path(), file))
        {
            auto steps = place.steps;
            steps.addArray (*below);
            return Located { place.fixedFolder, steps };
        }
    }

    return std::nullopt;
}

std::optional<OwnedAreas::Located> OwnedAreas::locateFolder (const juce::File& folder) const
{
    const juce::File home ("~");

    if (folder == juce::File() || folder.getParentDirectory() == folder || folder == home || home.isAChildOf (folder))
        return std::nullopt;

    for (const auto& place : places)
    {
        if (place.fixedFolder == juce::File())
            continue;

        const auto placePath = place.path();

        // The place itself, or a folder inside one that holds files.
        if (place.holdsFiles && folder == placePath)
            return Located { place.fixedFolder, place.steps };

        if (place.holdsFiles)
        {
            if (const auto below = SafePaths::stepsBelow (placePath, folder))
            {
                auto steps = place.steps;
                steps.addArray (*below);
                return Located { place.fixedFolder, steps };
            }
        }

        // A folder on the way from the fixed folder to the place.
        if (placePath.isAChildOf (folder))
        {
            if (const auto below = SafePaths::stepsBelow (place.fixedFolder, folder))
                return Located { place.fixedFolder, *below };

            // The fixed folder, or one above it that the install had to create.
            if (folder == place.fixedFolder || place.fixedFolder.isAChildOf (folder))
                return Located { folder, {} };
        }
    }

    return std::nullopt;
}

juce::Result OwnedAreas::checkFile (const juce::File& file) const
{
    const auto located = locateFile (file);

    if (! located.has_value())
        return juce::Result::fail (file.getFullPathName() + " is not one of Velmora's own files");

    const auto found = SafePaths::inspect (located->fixedFolder, located->steps);

    if (! found.isUsable())
        return juce::Result::fail (found.problem);

    switch (found.kind)
    {
        case SafePaths::Kind::absent:
        case SafePaths::Kind::regularFile:  return juce::Result::ok();
        case SafePaths::Kind::symbolicLink: return juce::Result::fail (file.getFullPathName() + " is a symbolic link");
        case SafePaths::Kind::folder:
        case SafePaths::Kind::other:        break;
    }

    return juce::Result::fail (file.getFullPathName() + " is not a regular file");
}

juce::Result OwnedAreas::checkFolder (const juce::File& folder) const
{
    const auto located = locateFolder (folder);

    if (! located.has_value())
        return juce::Result::fail (folder.getFullPathName() + " is not one of Velmora's own folders");

    if (located->steps.isEmpty())
        return juce::Result::ok();

    const auto found = SafePaths::inspect (located->fixedFolder, located->steps);

    if (! found.isUsable())
        return juce::Result::fail (found.problem);

    if (found.kind == SafePaths::Kind::symbolicLink)
        return juce::Result::fail (folder.getFullPathName() + " is a symbolic link");

    return juce::Result::ok();
}

juce::Result OwnedAreas::removeFile (const juce::File& file) const
{
    const auto located = locateFile (file);

    if (! located.has_value())
        return juce::Result::fail (file.getFullPathName() + " is not one of Velmora's own files");

    return SafePaths::removeFile (located->fixedFolder, located->steps);
}

bool OwnedAreas::removeFolderIfEmpty (const juce::File& folder) const
{
    const auto located = locateFolder (folder);
    return located.has_value() && SafePaths::removeEmptyFolder (located->fixedFolder, located->steps);
}
}
