// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** What the paths of files dropped from another program become, decided here for every drop
    target of the program (the mapping page, the Playground's arrangement, the text rows that
    take drops).

    The framework hands such paths over as strings it made of the dropping program's bytes
    unchecked. A path is taken only when its bytes are valid UTF-8 (Utf8), it is absolute and
    an item is there: a file, a folder or a link, judged on the item itself and never through
    the link's target (Platform::isItem). Every other path is refused, and its target says so,
    naming it (bytes that are not UTF-8 as \xNN, so no string is made of them). Message thread
    or any other but the audio thread. */
namespace Velmora::DroppedPaths
{
    struct Sorted
    {
        juce::StringArray taken;   ///< the paths to use, in their order
        juce::StringArray refused; ///< the others, each as a message shows it, in their order
    };

    /** Sorts a drop's paths into those taken and those refused; empty ones are neither. */
    Sorted sort (const juce::StringArray& paths);

    /** The message that names refused paths, one a line, for a drop target's alert. */
    juce::String describeRefused (const juce::StringArray& refused);

    /** The title of that alert, the same for every drop target. */
    inline constexpr const char* refusedTitle = "Some dropped files were not taken";
}
