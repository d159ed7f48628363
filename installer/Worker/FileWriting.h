// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileReplacement.h"

#include <juce_core/juce_core.h>

namespace Velmora::Installer::FileWriting
{
    /** How many bytes longer than its target's path the path of the temporary file a replace
        writes first can be. */
    inline constexpr size_t temporaryPathExtraBytes = Velmora::FileReplacement::temporaryNameExtraBytes;

    /** Writes `source` (to its end) into a temporary file beside `target`, checks that every
        byte was written, then renames it over `target`, whatever stands there (a link is
        replaced, never followed): the module's one writer (FileReplacement::StagedFile, for a
        program's own file), written through the descriptor that made the file, whose name
        fits beside any name and is told apart by FileReplacement::isTemporaryNameFor. `target`
        is either the complete new content or left as it was; no half-written file remains
        under its name (a kill before the rename leaves the temporary file, which the uninstall
        removes beside the file). The parent folder is created. When `executable` is set the
        file is a program (0755 less the umask; else 0644 less the umask). */
    juce::Result replaceWithStream (const juce::File& target, juce::InputStream& source, bool executable = false);

    /** The same for bytes in memory. */
    juce::Result replaceWithData (const juce::File& target, const void* data, size_t size, bool executable = false);

    /** The same for text, stored as UTF-8 without a byte-order mark, exactly as given. */
    juce::Result replaceWithText (const juce::File& target, const juce::String& text, bool executable = false);

    /** Whom a folder the installer makes is for: `everyone` may read and enter it (0755: the
        program, the bundles, the data, the records, the menu's entries), `ownerOnly` is this
        account's alone (0700: the lock's folders). */
    enum class FolderAccess { everyone, ownerOnly };

    /** Creates `folder` and its parents; fails with a message naming the folder and the
        system's reason. Each folder it makes gets the mode of `access`, whatever the umask
        says, so that no folder the installer makes fails its own check of who else can change
        it (SafePaths::checkNotWritableByOthers): with the umask 002 and a primary group that
        lists another account, a folder the umask left writable by that group would. A folder
        it makes that is one of the account's base folders (~/.config, ~/.local/share,
        ~/.local/state: Platform::Folder userApplicationData, commonApplicationData, userState)
        or holds one (~/.local) is the account's alone (0700), as the rules for those folders
        ask. Folders that exist keep their modes. */
    juce::Result createFolder (const juce::File& folder, FolderAccess access = FolderAccess::everyone);

    /** True when the file system reports `file` as executable by its owner. */
    bool isExecutable (const juce::File& file);
}
