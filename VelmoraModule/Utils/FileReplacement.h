// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file with new bytes as a whole or not at all: the bytes go to a temporary file
    beside the target, which is renamed over the target only once all of them are on disk (a
    full device may take part of a write without an error). The old file stays whole
    otherwise. The temporary file's name fits the folder whatever the target's name (one as
    long as the system allows included), and is never that of an existing file. Any thread;
    touches only the file system.
*/
namespace Velmora::FileReplacement
{
    /** Writes `size` bytes of `data` in place of `file`. Refuses a target that exists but is
        not a regular file (a device, a folder), which the rename would replace, and one whose
        folder does not exist. The failure names the file and the reason. */
    juce::Result replace (const juce::File& file, const void* data, size_t size);
}
