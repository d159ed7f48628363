// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Reading, removing and copying folders, for every folder listing of the program, the
    plug-ins and the installer.

    The framework makes a string of each folder entry's bytes as they are, and a string made of
    bytes that are not valid UTF-8 (a Latin-1 name unpacked from another system, an overlong
    form) is written past the end of its block. These functions read the entries themselves and
    check each name (Utf8) before any string is made of it.

    The framework's own listings (its file browser and folder tree, its font scan, and its
    File calls that list inside) read entries through `readdir`, which every binary that links
    this module wraps (`-Wl,--wrap=readdir`): the wrapper leaves out the same names, so those
    listings never see them either. Removing and copying work on the raw bytes and so reach
    every entry.

    Each path left out is written once into the trace file named below (bytes outside
    printable ASCII as \xNN). Any thread but the audio thread. */
namespace Velmora::Platform
{
    /** The trace file (TraceFile) that names the entries left out of listings. */
    inline constexpr const char* leftOutNamesTraceFileName = "LeftOutFileNames.txt";

    /** The entries directly in `folder` (not below it) that `whatToFind` asks for, in the order
        the system gives them; the framework's `findChildFiles` without recursion:
        - `whatToFind` is File::findFiles, File::findDirectories or File::findFilesAndDirectories,
          plus File::ignoreHiddenFiles to leave out names that start with a dot;
        - an entry is a folder when it is one or links to one; a broken link counts as a file;
        - one pattern is matched like the shell's, ignoring the case of ASCII letters ("*.wav"
          also finds "A.WAV"); several, separated by ';' or ',', are matched as the framework
          matches them (`*` and `?`, letter case counts);
        - "." and ".." are never listed.
        An entry whose name is not valid UTF-8 is left out (and counted in `numberLeftOut`,
        when given). Nothing when `folder` cannot be read. */
    juce::Array<juce::File> listFolder (const juce::File& folder, int whatToFind,
                                        const juce::String& wildcard = "*", int* numberLeftOut = nullptr);

    /** True when `folder` is a folder without any entry, counting those whose names are not
        valid UTF-8: a folder holding only such a name is not empty. */
    bool isEmptyFolder (const juce::File& folder);

    /** Removes the file, link or empty folder at `item`'s path, as the item itself is: a
        symbolic link is removed, never what it leads to, whatever its target names (the
        framework's deleteFile asks the target, and takes a link whose target is not valid
        UTF-8 for no link, so such a broken link stays while it answers true). A folder that
        is not empty stays. True when nothing is left at the path (also when nothing was
        there); false, with the item left, when it could not be removed. */
    bool deleteItem (const juce::File& item);

    /** Removes everything inside the folder open as `folder` (not the folder, and the
        descriptor stays the caller's), whatever the names hold: each folder in it through a
        descriptor of its own, never following a link. Goes on past entries it cannot remove;
        true when it is empty. The one removal of a tree that every clean-up goes through. */
    bool removeEverythingIn (int folder);

    /** Removes `item` and, when it is a folder, everything inside it, whatever the names hold.
        A symbolic link is removed itself, never what it points to, at any depth: nothing
        outside `item` is touched (the framework's deleteRecursively enters a link to a folder
        whose target is not valid UTF-8 and empties that folder). Goes on past entries it
        cannot remove; true when nothing is left at `item`'s path (also when nothing was
        there). */
    bool deleteRecursively (const juce::File& item);

    /** Copies the folder `source` with everything inside it to `target` (made when missing),
        every name byte for byte, so a name that is not valid UTF-8 is copied as it is rather
        than dropped. As the framework's `copyDirectoryTo`: links are followed (a file's content
        is copied, a linked folder is copied as a folder), a file already at a target path is
        replaced, and the copy stops at the first failure, returning false. Each file is a new
        one as every program makes it (as cp copies): FileReplacement::newProgramMode where its
        source has an execute bit, else newFileMode, less the umask. */
    bool copyFolder (const juce::File& source, const juce::File& target);
}
