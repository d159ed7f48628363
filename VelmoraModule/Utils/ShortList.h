// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** How a message names the items of a list that may be long (places left in place, paths
    refused): the first few by name and a count of the rest, so that a message about thousands
    of items stays one the user can read and close. */
namespace Velmora::ShortList
{
    /** How many items a message names before it counts the rest. */
    inline constexpr int named = 5;

    /** The first `named` of `names` joined by `separator`, then, when there are more, how many:
        "a, b, c, d, e and 3 more". With a line break in `separator` the count stands on a line
        of its own ("...\ne\nand 3 more"). */
    juce::String of (const juce::StringArray& names, const juce::String& separator);
}
