// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/ElementBase/ProjectImageFile.h"

#include "Parameters/FileUtil.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

#include <iostream>
#include <set>

namespace ProjectImageFile
{
juce::File resolve (const juce::String& storedPath, const juce::File& assetsFolder)
{
    // A path of nothing but spaces counts as empty.
    if (storedPath.trim().isEmpty())
        return {};

    // Separators are converted first, because the absolute-path test and the child lookup below
    // both work on the converted form.
    const auto normalised = Velmora::Platform::normaliseStoredPath (storedPath);

    if (juce::File::isAbsolutePath (normalised))
        return juce::File (normalised);

    if (assetsFolder == juce::File())
        return {};

    // `getChildFile` resolves ".." parts, so "../x.png" ends up beside the assets folder and fails
    // the child test, while "a/../x.png" stays inside and passes.
    const auto inside = assetsFolder.getChildFile (normalised);
    return inside.isAChildOf (assetsFolder) ? inside : juce::File();
}

juce::Image load (const juce::String& storedPath)
{
    const auto file = resolve (storedPath, FileUtil::getAssetsFile());

    if (! Velmora::Platform::isRegularFile (file))
        return {};

    return Velmora::Platform::loadCachedImage (file);
}

juce::File findByName (const juce::String& storedPath, const juce::File& folder)
{
    const auto name = Velmora::Platform::fileNameOfStoredPath (storedPath);

    // The name is checked before it is joined to the folder, since "..", or a name with a
    // separator in it, would lead to another place.
    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\") || folder == juce::File())
        return {};

    const auto file = folder.getChildFile (name);

    if (file.getParentDirectory() != folder || ! Velmora::Platform::isRegularFile (file))
        return {};

    // The file itself, not one a link in the folder leads to elsewhere (compared byte for
    // byte: the target's name may be one no string can hold).
    const auto target = Velmora::Platform::realPathBytes (file);

    // Cutting the resolved path at its last slash leaves its parent: "/p/images/a.png" gives
    // "/p/images", which must equal the resolved folder. A link to "/q/a.png" gives "/q" and is
    // refused.
    if (target.substr (0, target.find_last_of ('/')) != Velmora::Platform::realPathBytes (folder))
        return {};

    return file;
}

bool reportUnreadable (const juce::String& storedPath)
{
    static std::set<juce::String> reported;

    // `insert` reports false for a path already in the set. The set lasts as long as the program,
    // so a path that fails again later stays silent.
    if (! reported.insert (storedPath).second)
        return false;

    std::cout << "Image not readable: " << storedPath << std::endl;
    return true;
}
}
