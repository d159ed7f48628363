// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/RealPath.h"
#include "Worker/InstallRoots.h"
#include "Worker/PayloadNames.h"

#include <optional>
#include <vector>

namespace Velmora::Installer
{
    /** Decides whether a path read from an install manifest may be removed.

        A path may go only when it lies strictly inside one of the roots given for it, and is
        not a protected folder: "/", the home folder, any of the installer's roots, or a folder
        that holds one of them. Paths are compared as items (Platform::isSameItem), however
        they are spelled, so a link or a bind mount cannot lead a deletion elsewhere. Built and
        used on one thread. */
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
            Velmora's own there, which the uninstall can remove again, and the program starts
            from it. "/", the home folder, any of the installer's roots (the Programs prefix, the
            desktop, ...) and any folder that holds one of them are refused, with a message that
            says which and proposes a folder inside; so is a path checkPathText refuses. So is a
            folder that is, holds or lies inside one of Velmora's other folders (the data folder,
            the asset library, the folder of the install records, a bundle, the menu folder;
            inside the VST3 folder), from which the installation could not be told apart or
            removed, and one below which a file the install writes (`carried` names them, and it
            is written through a temporary file first) would have a path longer than the
            system takes, which the uninstall could not read: each says why and what would do.
            The window judges a typed folder and a chosen one by this, before anything is
            written. */
        juce::Result checkInstallLocation (const juce::File& folder, const PayloadNames& carried) const;

        /** Ok when the path of `folder` is valid UTF-8 (Velmora::Utf8), which every record of
            the installer and the program's start need, and holds no line break, which the list
            of installed files cannot keep; otherwise the refusal, naming the path byte for
            byte. */
        static juce::Result checkPathText (const juce::File& folder);

        /** The message that refuses to remove `path`, named by an install manifest, and says
            `why` (the guard's own refusals and the uninstaller's). */
        static juce::String refusal (const juce::File& path, const juce::String& why);

    private:
        juce::Result checkApartFromOwnFolders (const juce::File& folder) const;

        struct Guarded
        {
            int name;   ///< in protectedNames
            bool holds; ///< a folder above the protected one
        };

        /** What `folder` is or holds, by the first protected folder that it is or holds. */
        std::optional<Guarded> find (const juce::File& folder) const;

        Velmora::Platform::ItemSet guarded;   // each protected folder, then the folders above it
        std::vector<Guarded> guardedWhat;     // in step with guarded
        juce::StringArray protectedNames;     // what each protected folder is, for messages
        InstallRoots roots;
    };
}
