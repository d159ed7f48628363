// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <limits>

/** Helpers shared by the instrument, preset, layer and sample wrappers.

    A parent node may hold children of other types beside the ones a wrapper owns (a PRESET
    keeps its visual-EQ settings as a child next to its layers), so positions are counted
    among children of one type only. That position is the index of the wrapper in its owner's
    array.
*/
namespace WrapperSupport
{
    /** Truncates toward zero and limits to the int range; NaN gives 0. Audio-thread safe. */
    inline int truncateToInt (double value) noexcept
    {
        if (std::isnan (value))
            return 0;

        const auto limited = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                           (double) std::numeric_limits<int>::max(),
                                           value);
        return static_cast<int> (std::trunc (limited));
    }

    inline int truncateToInt (float value) noexcept { return truncateToInt ((double) value); }

    /** Number of children of the given type. */
    int countChildrenOfType (const juce::ValueTree& parent, const juce::Identifier& type);

    /** Position of `child` among the children of its type, or -1 when it is not one. */
    int positionAmongType (const juce::ValueTree& parent, const juce::ValueTree& child);

    /** How many children of `type` lie before child index `childIndex`. */
    int countOfTypeBefore (const juce::ValueTree& parent, const juce::Identifier& type, int childIndex);

    /** The child of `type` at `position` among its type, or an invalid tree. */
    juce::ValueTree childOfTypeAt (const juce::ValueTree& parent, const juce::Identifier& type, int position);

    /** `proposed` when no child of `type` carries it as `idProperty`, else one above the
        highest such ID. */
    int unusedID (const juce::ValueTree& parent, const juce::Identifier& type, const juce::Identifier& idProperty, int proposed);

    /** True while the desktop program's history is undoing or redoing: the framework refuses
        new undoable actions then, so writes made in reaction must go without undo. */
    bool isUndoingOrRedoing();

    /** Reorders `wrappers` (each with a tree handle reached by `stateOf`) into the order of the
        matching children of `parent`. Wrappers whose node is no longer a child keep their
        relative order at the end. */
    template <typename Wrapper, typename StateOf>
    void sortToTreeOrder (juce::OwnedArray<Wrapper>& wrappers, const juce::ValueTree& parent,
                          const juce::Identifier& type, StateOf stateOf)
    {
        int target = 0;

        for (const auto& child : parent)
        {
            if (! child.hasType (type))
                continue;

            for (int i = target; i < wrappers.size(); ++i)
            {
                if (stateOf (*wrappers.getUnchecked (i)) == child)
                {
                    wrappers.move (i, target);
                    ++target;
                    break;
                }
            }
        }
    }

    /** The file a stored path names on this system (separators and drive letter normalised),
        or an invalid File when the path is empty or not absolute. Touches no file. */
    juce::File fileFromStoredPath (const juce::String& storedPath);
}
