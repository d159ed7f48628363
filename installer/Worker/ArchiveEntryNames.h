// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Checks the entry names of a ZIP archive before anything builds a path from them.

    The framework's archive reader turns each stored name into text as if it were valid UTF-8;
    a name that is not sends its path functions out of bounds or into endless recursion. So
    the names are checked as bytes, in the central directory, exactly as the framework's
    reader will find and list them, before that reader is ever built over the archive. */
namespace Velmora::Installer::ArchiveEntryNames
{
    /** Longest accepted entry name, and longest part between two separators, in bytes. */
    constexpr size_t maxNameBytes = 1024;
    constexpr size_t maxPartBytes = 255;

    /** Fails, naming the entry and the reason, when a name is not valid UTF-8, holds a control
        character or is longer than the limits. */
    juce::Result checkName (const char* name, size_t sizeInBytes);

    /** Checks every name the framework's reader will list for these archive bytes. */
    juce::Result checkArchive (const void* zipData, size_t zipSize);
}
