// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/DeletionGuard.h"

#include "Utils/RealPath.h"
#include "Worker/SafePaths.h"

#include <utility>

namespace Velmora::Installer
{
DeletionGuard::DeletionGuard (const InstallRoots& roots)
{
    const std::pair<juce::File, const char*> named[] = {
        { juce::File ("/"),       "the top folder of the file system" },
        { juce::File ("~"),       "your home folder" },
        { roots.installPrefix,    "the Programs folder" },
        { roots.vst3Folder,       "the VST3 folder" },
        { roots.commonData,       "the shared application-data folder" },
        { roots.userData,         "your application-data folder" },
        { roots.desktop,          "the desktop" },
        { roots.applicationMenu,  "the applications menu folder" },
        { roots.temporary,        "the temporary folder" },
    };

    for (const auto& [folder, name] : named)
    {
        if (folder == juce::File())
            continue;

        const auto real = Velmora::Platform::realPath (folder);

        if (! protectedFolders.contains (real))
        {
            protectedFolders.add (real);
            protectedNames.add (name);
        }
    }
}

juce::String DeletionGuard::refusal (const juce::File& path, const juce::String& why)
{
    return "The install manifest names " + path.getFullPathName() + ", " + why + "; nothing was removed.";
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
    if (isProtected (Velmora::Platform::realPath (folder)))
        return juce::Result::fail (refusal (folder, "which is a folder this installer never removes"));

    return juce::Result::ok();
}

juce::Result DeletionGuard::checkInstallLocation (const juce::File& folder) const
{
    const auto real = Velmora::Platform::realPath (folder);

    for (int i = 0; i < protectedFolders.size(); ++i)
    {
        const auto& protectedFolder = protectedFolders.getReference (i);

        if (real == protectedFolder || protectedFolder.isAChildOf (real))
            return juce::Result::fail ("Velmora needs a folder of its own: " + folder.getFullPathName()
                                       + (real == protectedFolder ? " is " : " holds ") + protectedNames[i]
                                       + ". Choose a folder inside it, such as "
                                       + folder.getChildFile ("Velmora").getFullPathName() + ".");
    }

    return juce::Result::ok();
}

juce::Result DeletionGuard::check (const juce::File& path, const juce::Array<juce::File>& allowedRoots) const
{
    if (auto notProtected = checkNotProtected (path); notProtected.failed())
        return notProtected;

    const auto real = Velmora::Platform::realPath (path);

    for (const auto& root : allowedRoots)
        if (root != juce::File() && real.isAChildOf (Velmora::Platform::realPath (root)))
            return juce::Result::ok();

    return juce::Result::fail (refusal (path, "which lies outside the folders this installer uses"));
}
}
