// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/OwnedAreas.h"

#include "Utils/RealPath.h"
#include "Worker/SafePaths.h"

namespace Velmora::Installer
{
namespace
{
    bool beginsWith (const juce::StringArray& steps, const juce::StringArray& start)
    {
        if (steps.size() < start.size())
            return false;

        for (int i = 0; i < start.size(); ++i)
            if (steps[i] != start[i])
                return false;

        return true;
    }
}

OwnedAreas::OwnedAreas (const InstallRoots& roots, const juce::File& installFolder)
    : OwnedAreas (roots, juce::Array<juce::File> { installFolder })
{
}

OwnedAreas::OwnedAreas (const InstallRoots& roots, const juce::Array<juce::File>& installFolders)
    : home (Velmora::Platform::realPath (juce::File ("~")))
{
    auto add = [this] (const juce::File& fixedFolder, juce::StringArray steps, bool holdsFiles)
    {
        if (fixedFolder != juce::File())
            places.add ({ fixedFolder, Velmora::Platform::realPath (fixedFolder), std::move (steps), holdsFiles });
    };

    add (roots.userData, { "Thornquill", "Velmora" }, true);
    add (roots.userData, { "Velmora", InstallNames::assetsFolder }, true);
    add (roots.vst3Folder, { InstallNames::instrumentBundle }, true);
    add (roots.vst3Folder, { InstallNames::effectBundle }, true);
    add (roots.desktop, { InstallNames::shortcutFile }, false);
    add (roots.applicationMenu, { "Velmora", InstallNames::shortcutFile }, false);

    // In the install folder, only what the installer puts there: the folder may be one the
    // user keeps other files in.
    for (const auto& installFolder : installFolders)
    {
        if (installFolder == juce::File() || installFolder.getParentDirectory() == installFolder)
            continue;

        const auto parent = installFolder.getParentDirectory();
        const auto name = installFolder.getFileName();
        add (parent, { name, InstallNames::programFile }, false);

        for (const auto* inTemplates : { InstallNames::instrumentBundle, InstallNames::effectBundle, InstallNames::assetsFolder })
            add (parent, { name, InstallNames::templatesFolder, inTemplates }, true);
    }
}

// Each look-up takes the steps from a place's fixed folder as written first, then by real path
// (SafePaths::Spelling): the same item, however spelled, lies in the same place.
std::optional<OwnedAreas::Located> OwnedAreas::locateFile (const juce::File& file) const
{
    const SafePaths::Spelling spelling (file);

    auto locate = [&] (auto&& stepsFromFixedFolder) -> std::optional<Located>
    {
        for (const auto& place : places)
        {
            const auto steps = stepsFromFixedFolder (place);

            if (! steps.has_value())
                continue;

            if (place.holdsFiles ? steps->size() > place.steps.size() && beginsWith (*steps, place.steps)
                                 : *steps == place.steps)
                return Located { place.fixedFolder, *steps };
        }

        return std::nullopt;
    };

    if (auto byText = locate ([&] (const Place& p) { return spelling.stepsByText (p.fixedFolder); }))
        return byText;

    return locate ([&] (const Place& p) { return spelling.stepsByRealPath (p.realFixedFolder); });
}

std::optional<OwnedAreas::Located> OwnedAreas::locateFolder (const juce::File& folder) const
{
    if (folder == juce::File())
        return std::nullopt;

    const SafePaths::Spelling spelling (folder);
    const auto& real = spelling.real();

    if (real.getParentDirectory() == real || real == home || home.isAChildOf (real))
        return std::nullopt;

    auto locate = [&] (auto&& stepsFromFixedFolder, auto&& holdsFixedFolder) -> std::optional<Located>
    {
        for (const auto& place : places)
        {
            if (const auto steps = stepsFromFixedFolder (place))
            {
                // The place itself, or a folder inside one that holds files.
                if (place.holdsFiles && beginsWith (*steps, place.steps))
                    return Located { place.fixedFolder, *steps };

                // A folder on the way from the fixed folder to the place, or the fixed folder.
                if (steps->size() < place.steps.size() && beginsWith (place.steps, *steps))
                    return steps->isEmpty() ? Located { folder, {} } : Located { place.fixedFolder, *steps };
            }
            else if (holdsFixedFolder (place))
            {
                // One above the fixed folder that the install had to create.
                return Located { folder, {} };
            }
        }

        return std::nullopt;
    };

    if (auto byText = locate ([&] (const Place& p) { return spelling.stepsByText (p.fixedFolder); },
                              [&] (const Place& p) { return p.fixedFolder.isAChildOf (folder); }))
        return byText;

    return locate ([&] (const Place& p) { return spelling.stepsByRealPath (p.realFixedFolder); },
                   [&] (const Place& p) { return p.realFixedFolder.isAChildOf (real); });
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
