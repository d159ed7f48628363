// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/DeletionGuard.h"

#include "Utils/Utf8.h"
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

    // The first protected folder that a folder is, or holds, names it: each protected folder
    // goes in, then every folder above it as written and above its real path.
    for (const auto& [folder, name] : named)
    {
        if (folder == juce::File())
            continue;

        const auto index = protectedNames.size();
        protectedNames.add (name);

        if (guarded.add (folder))
            guardedWhat.push_back ({ index, false });

        for (const auto& start : { folder, Velmora::Platform::realPath (folder) })
            for (auto above = start.getParentDirectory(); above != start; above = above.getParentDirectory())
            {
                if (guarded.add (above))
                    guardedWhat.push_back ({ index, true });

                if (above.getParentDirectory() == above)
                    break;
            }
    }
}

juce::String DeletionGuard::refusal (const juce::File& path, const juce::String& why)
{
    return "The install manifest names " + SafePaths::briefly (path) + ", " + why + "; nothing was removed.";
}

std::optional<DeletionGuard::Guarded> DeletionGuard::find (const juce::File& folder) const
{
    if (const auto found = guarded.indexOf (folder); found >= 0)
        return guardedWhat[(size_t) found];

    return std::nullopt;
}

juce::Result DeletionGuard::checkNotProtected (const juce::File& folder) const
{
    if (const auto tooLong = SafePaths::whyTooLong (folder))
        return juce::Result::fail ("The install manifest names " + *tooLong + "; nothing was removed.");

    if (find (folder).has_value())
        return juce::Result::fail (refusal (folder, "which is a folder this installer never removes"));

    return juce::Result::ok();
}

juce::Result DeletionGuard::checkPathText (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    // A string may hold such bytes when the folder chooser or the field hands them over.
    if (! Velmora::Utf8::isValid (path))
        return juce::Result::fail ("Velmora cannot be installed into "
                                   + juce::String (Velmora::Utf8::printable (std::string (path.toRawUTF8(), path.getNumBytesAsUTF8())))
                                   + ": its path is not valid UTF-8, which the program cannot start from; choose another folder.");

    // The list of installed files keeps one path a line.
    if (path.containsAnyOf ("\r\n"))
        return juce::Result::fail ("Velmora cannot be installed into " + path.replace ("\r", "\\x0D").replace ("\n", "\\x0A")
                                   + ": its path holds a line break, which the list of installed files cannot keep; "
                                     "choose another folder.");

    return juce::Result::ok();
}

juce::Result DeletionGuard::checkInstallLocation (const juce::File& folder) const
{
    if (auto text = checkPathText (folder); text.failed())
        return text;

    if (const auto tooLong = SafePaths::whyTooLong (folder))
        return juce::Result::fail ("Velmora cannot be installed into " + *tooLong + "; choose another folder.");

    const auto path = folder.getFullPathName();

    if (const auto found = find (folder))
        return juce::Result::fail ("Velmora needs a folder of its own: " + path + (found->holds ? " holds " : " is ")
                                   + protectedNames[found->name] + "; choose a folder inside it, such as "
                                   + folder.getChildFile ("Velmora").getFullPathName() + ".");

    return juce::Result::ok();
}

juce::Result DeletionGuard::check (const juce::File& path, const juce::Array<juce::File>& allowedRoots) const
{
    if (auto notProtected = checkNotProtected (path); notProtected.failed())
        return notProtected;

    const SafePaths::Spelling spelling (path);

    for (const auto& root : allowedRoots)
        if (root != juce::File())
            if (const auto steps = spelling.stepsFrom (root); steps.has_value() && ! steps->isEmpty())
                return juce::Result::ok();

    return juce::Result::fail (refusal (path, "which lies outside the folders this installer uses"));
}
}
