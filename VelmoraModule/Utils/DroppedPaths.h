// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** What the paths of files dropped from another program become, decided here for every drop
    target of the program (the mapping page, the Playground's arrangement, the text rows that
    take drops).

    The framework makes a drop's paths of the dropping program's text/uri-list, and hands each
    line over undecoded (fromListLine). A line is a file URL: file:///p, file://localhost/p and
    file:/p all name the local path p; each %XX stands for its byte; white space written plainly
    at either end of a line is no part of it, and a line that starts with '#' is a comment,
    neither taken nor refused. Strings that come otherwise (a drag within the program) are paths
    as they are.

    A path is taken only when its bytes are valid UTF-8 (Utf8), it is absolute and something is
    there: a regular file or a folder, or a link to one (a link whose target is missing is
    refused, and so is a named pipe, a socket or a device, which are taken as nothing there:
    a socket's type holds the folder bit, but it is no folder, Platform::isFolder). A
    name holding an escaped '/' (%2F), which would be a folder separator, another host's file
    and every other path are refused, and its target says so, naming it (bytes that are not
    UTF-8 as %XX or \xNN, control characters as \xNN, so no string is made of them). Message
    thread or any other but the audio thread. */
namespace Velmora::DroppedPaths
{
    struct Sorted
    {
        juce::StringArray taken;   ///< the paths to use, in their order
        juce::StringArray refused; ///< the others, each as a message shows it, in their order
    };

    /** Sorts a drop's paths into those taken and those refused; empty ones and comments are neither. */
    Sorted sort (const juce::StringArray& paths);

    /** A line of a dropped text/uri-list as the framework's drop code hands it on to be decoded
        ("file://" taken off, each '+' written as %2B): kept undecoded behind a mark, which the
        framework's trim of the result leaves in place, so a name's escaped white space at either
        end stays; `sort` reads it. Bytes that are not UTF-8, and zero bytes, come out as %XX; an
        empty line stays empty. */
    juce::String fromListLine (const juce::String& line);

    /** The message that names refused paths, one a line (the first few, then how many more),
        for a drop target's alert. */
    juce::String describeRefused (const juce::StringArray& refused);

    /** The title of that alert, the same for every drop target. */
    inline constexpr const char* refusedTitle = "Some dropped files were not taken";
}
