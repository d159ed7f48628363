// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** Whether two paths name the same file or folder, and whether an item is a link, decided in
    one place for the program, the plug-ins and the installer: by their real paths, however each
    is spelled (through a link to a folder, a linked parent, ".."), and by the item itself. Any
    thread but the audio thread. */
namespace Velmora::Platform
{
    /** `path` with symbolic links and ".." resolved as far as it exists, the rest appended as
        written: its real path. A path whose real path is not valid UTF-8 (a link to a folder
        named on another system) stays as given, since no string can hold the other. */
    juce::File realPath (const juce::File& path);

    /** The real path of an existing item as the system spells it, byte for byte (a link may
        lead to a name that is not valid UTF-8, which no string can hold): for telling folders
        already visited apart. The path as given when it cannot be resolved. */
    std::string realPathBytes (const juce::File& path);

    /** Whether `a` and `b` name the same item: their real paths are equal. */
    bool isSameItem (const juce::File& a, const juce::File& b);

    /** Whether the item at `path` is itself a symbolic link, whatever its target names. The
        framework's isSymbolicLink reads the target, and one that is not valid UTF-8 is no text
        for it (SystemTexts): a decision that must not pass through a link asks here. */
    bool isLink (const juce::File& path);

    /** Whether an item (a file, a folder, a link whatever its target names, any other kind) is
        at `path` itself. The framework's exists asks through a link, and a broken one reads as
        nothing there. */
    bool isItem (const juce::File& path);
}
