// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/DeletionGuard.h"

#include <climits>
#include <cstdlib>

namespace Velmora::Installer
{
namespace
{
    juce::String refusal (const juce::File& path, const juce::String& why)
    {
        return "The install manifest names " + path.getFullPathName() + ", " + why + "; nothing was removed.";
    }
}

DeletionGuard::DeletionGuard (const InstallRoots& roots)
{
    protectedFolders.add (juce::File ("/"));
    protectedFolders.add (canonical (juce::File ("~")));

    for (const auto& root : roots.all())
        if (root != juce::File())
            protectedFolders.addIfNotAlreadyThere (canonical (root));
}

juce::File DeletionGuard::canonical (const juce::File& path)
{
    juce::StringArray missingParts;
    auto existing = path;

    while (! existing.exists() && existing.getParentDirectory() != existing)
    {
        missingParts.insert (0, existing.getFileName());
        existing = existing.getParentDirectory();
    }

    char resolved[PATH_MAX];
    auto result = ::realpath (existing.getFullPathName().toRawUTF8(), resolved) != nullptr
                      ? juce::File (juce::String::fromUTF8 (resolved))
                      : existing;

    for (const auto& part : missingParts)
        result = result.getChildFile (part);

    return result;
}

bool DeletionGuard::isProtected (const juce::File& canonicalPath) const
{
    for (const auto& folder : protectedFolders)
        if (canonicalPath == folder || folder.isAChildOf (canonicalPath))
            return true;

    return false;
}

juce::Result DeletionGuard::checkNotProtected (const juce::File& folder) const
{
    if (isProtected (canonical (folder)))
        return juce::Result::fail (refusal (folder, "which is a folder this installer never removes"));

    return juce::Result::ok();
}

juce::Result DeletionGuard::check (const juce::File& path, const juce::Array<juce::File>& allowedRoots) const
{
    if (auto notProtected = checkNotProtected (path); notProtected.failed())
        return notProtected;

    const auto real = canonical (path);

    for (const auto& root : allowedRoots)
        if (root != juce::File() && real.isAChildOf (canonical (root)))
            return juce::Result::ok();

    return juce::Result::fail (refusal (path, "which lies outside the folders this installer uses"));
}
}
