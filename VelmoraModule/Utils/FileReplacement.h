// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file with new bytes as a whole or not at all: the bytes go to a temporary file
    beside the file replaced, which is renamed over it only once all of them are on disk (a
    full device may take part of a write without an error). The old file stays whole
    otherwise. The temporary file's name fits the folder whatever the file's name (one as
    long as the system allows included), and is never that of an existing file.

    The file replaced is the user's file where it is: a symbolic link is followed to the file
    at the end of its chain of links (a relative target read against the link's own folder),
    which is replaced in its own folder while every link stays a link. The new file keeps the
    old one's permission bits and, where the process may give them (as root), its owner and
    group; a new file gets the mode the umask leaves of 0644. A file its owner may not write
    (no owner-write bit) is the user's word that it stays as it is, and is not replaced. Any
    thread; touches only the file system.
*/
namespace Velmora::FileReplacement
{
    /** Writes `size` bytes of `data` in place of `file` (or of the file its links lead to).
        Refuses a target that exists but is not a regular file (a device, a folder), which the
        rename would replace, a file its owner may not write, links that lead round in a loop,
        and a file whose folder does not exist. The failure names the file and the reason. */
    juce::Result replace (const juce::File& file, const void* data, size_t size);
}
