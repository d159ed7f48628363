// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/ElementBase/ElementImageFile.h"
#include "canvas/ElementBase/ProjectImageFile.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

namespace ElementImageFile
{
namespace
{
    /** The images and assets folders, searched once per turn of the message loop: a burst of
        designs (a face being built, a paste) shares one search, and a folder made by the user
        is found on the next turn. */
    struct Folders
    {
        juce::File images, assets;
    };

    const Folders& folders()
    {
        static Folders found;
        static bool current = false;

        if (! current)
        {
            found = { FileUtil::getImagesFile(), FileUtil::getAssetsFile() };

            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            {
                current = true;
                juce::MessageManager::callAsync ([] { current = false; });
            }
        }

        return found;
    }

    const juce::File& folderOf (Folder folder)
    {
        return folder == Folder::assets ? folders().assets : folders().images;
    }
}

juce::File findFile (juce::ValueTree node, const Names& names)
{
    const auto name = TreeValues::getString (node, names.nameProperty);

    if (name == names.defaultName)
    {
        // The shipped default images sit in the assets folder itself, beside the program and in
        // the per-user data; an images folder may hold a copy of the user's own.
        for (const auto place : { names.defaultFolder, Folder::assets })
            if (const auto file = folderOf (place).getChildFile (names.defaultFileName); Velmora::Platform::isRegularFile (file))
                return file;

        return {};
    }

    const auto storedPath = TreeValues::getString (node, names.pathProperty);

    if (storedPath.isEmpty())
        return {};

    const auto normalised = Velmora::Platform::normaliseStoredPath (storedPath);

    if (juce::File::isAbsolutePath (normalised))
        if (const juce::File stored (normalised); Velmora::Platform::isRegularFile (stored))
            return stored;

    for (const auto& fallback : names.fallbacks)
    {
        if (const auto found = ProjectImageFile::findByName (storedPath, folderOf (fallback.folder)); found != juce::File())
        {
            if (fallback.rewritesPath)
                node.setProperty (names.pathProperty, found.getFullPathName(), nullptr);

            return found;
        }
    }

    return {};
}

juce::Image load (juce::ValueTree node, const Names& names)
{
    if (const auto file = findFile (node, names); Velmora::Platform::isRegularFile (file))
        return Velmora::Platform::loadCachedImage (file);

    return {};
}
}
