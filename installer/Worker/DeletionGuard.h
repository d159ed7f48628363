// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Worker/InstallRoots.h"

namespace Velmora::Installer
{
    /** Decides whether a path read from an install manifest may be removed.

        A path may go only when it lies strictly inside one of the roots given for it, and is
        not a protected folder: "/", the home folder, any of the installer's roots, or a folder
        that holds one of them. Paths are compared after resolving symbolic links and ".."
        in the part that exists, so a link cannot lead a deletion elsewhere. */
    class DeletionGuard
    {
    public:
        explicit DeletionGuard (const InstallRoots& roots);

        /** Ok, or the reason `path` must not be removed. */
        juce::Result check (const juce::File& path, const juce::Array<juce::File>& allowedRoots) const;

        /** Ok when `folder` is not protected (the install folder may be anywhere the user chose;
            only the installer's own items inside it are removed). */
        juce::Result checkNotProtected (const juce::File& folder) const;

        /** Ok when `folder` may become the install folder: the installer makes a folder of
            Velmora's own there, which the uninstall can remove again. "/", the home folder,
            any of the installer's roots (the Programs prefix, the desktop, ...) and any folder
            that holds one of them are refused, with a message that says which and proposes a
            folder inside. */
        juce::Result checkInstallLocation (const juce::File& folder) const;

        /** The message that refuses to remove `path`, named by an install manifest, and says
            `why` (the guard's own refusals and the uninstaller's). */
        static juce::String refusal (const juce::File& path, const juce::String& why);

    private:
        bool isProtected (const juce::File& canonicalPath) const;

        juce::Array<juce::File> protectedFolders; // canonical
        juce::StringArray protectedNames;         // what each protected folder is, for messages
    };
}
