// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/ElementBase/ProjectImageFile.h"

#include "Parameters/FileUtil.h"
#include "Utils/Platform.h"

#include <filesystem>
#include <iostream>
#include <set>

namespace ProjectImageFile
{
juce::File resolve (const juce::String& storedPath, const juce::File& assetsFolder)
{
    if (storedPath.trim().isEmpty())
        return {};

    const auto normalised = Velmora::Platform::normaliseStoredPath (storedPath);

    if (juce::File::isAbsolutePath (normalised))
        return juce::File (normalised);

    if (assetsFolder == juce::File())
        return {};

    const auto inside = assetsFolder.getChildFile (normalised);
    return inside.isAChildOf (assetsFolder) ? inside : juce::File();
}

juce::Image load (const juce::String& storedPath)
{
    const auto file = resolve (storedPath, FileUtil::getAssetsFile());

    if (! file.existsAsFile())
        return {};

    return juce::ImageCache::getFromFile (file);
}

namespace
{
    /** The path with every link resolved, or empty when it cannot be resolved. */
    std::filesystem::path resolved (const juce::File& file)
    {
        std::error_code error;
        auto path = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
        return error ? std::filesystem::path() : path;
    }
}

juce::File findByName (const juce::String& storedPath, const juce::File& folder)
{
    const auto name = Velmora::Platform::fileNameOfStoredPath (storedPath);

    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\") || folder == juce::File())
        return {};

    const auto file = folder.getChildFile (name);

    if (file.getParentDirectory() != folder || ! file.existsAsFile())
        return {};

    const auto inFolder = resolved (folder), target = resolved (file);

    if (inFolder.empty() || target.empty() || target.parent_path() != inFolder)
        return {};

    return file;
}

bool reportUnreadable (const juce::String& storedPath)
{
    static std::set<juce::String> reported;

    if (! reported.insert (storedPath).second)
        return false;

    std::cout << "Image not readable: " << storedPath << std::endl;
    return true;
}
}
