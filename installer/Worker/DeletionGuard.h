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

        /** `path` with symbolic links and ".." resolved as far as it exists. */
        static juce::File canonical (const juce::File& path);

    private:
        bool isProtected (const juce::File& canonicalPath) const;

        juce::Array<juce::File> protectedFolders; // canonical
    };
}
