// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperSupport.h"

#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Utils/Platform.h"

namespace WrapperSupport
{
// Walks the direct children only, as the functions below do. The result is also the position that
// a further child of this type would get if appended.
int countChildrenOfType (const juce::ValueTree& parent, const juce::Identifier& type)
{
    int count = 0;

    for (const auto& child : parent)
        if (child.hasType (type))
            ++count;

    return count;
}

int positionAmongType (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    int position = 0;

    for (const auto& candidate : parent)
    {
        if (! candidate.hasType (child.getType()))
            continue;

        // Tree equality means the same node, not equal contents. For children A, B, A the last one
        // is at position 1, though its child index is 2.
        if (candidate == child)
            return position;

        ++position;
    }

    return -1;
}

int countOfTypeBefore (const juce::ValueTree& parent, const juce::Identifier& type, int childIndex)
{
    int count = 0;
    // An index past the end counts all children of the type; a negative one gives 0.
    const auto end = juce::jmin (childIndex, parent.getNumChildren());

    for (int i = 0; i < end; ++i)
        if (parent.getChild (i).hasType (type))
            ++count;

    return count;
}

juce::ValueTree childOfTypeAt (const juce::ValueTree& parent, const juce::Identifier& type, int position)
{
    if (position < 0)
        return {};

    // The position is counted down only on a child of the type, because && skips the decrement for
    // others.
    for (const auto& child : parent)
        if (child.hasType (type) && position-- == 0)
            return child;

    return {};
}

int unusedID (const juce::ValueTree& parent, const juce::Identifier& type, const juce::Identifier& idProperty, int proposed)
{
    bool taken = false;
    int highest = proposed;

    for (const auto& child : parent)
    {
        if (! child.hasType (type))
            continue;

        const auto id = TreeValues::getInt (child, idProperty);
        taken = taken || id == proposed;
        highest = juce::jmax (highest, id);
    }

    // With IDs 1, 2 and 5, proposing 2 gives 6, while proposing 3 gives 3: gaps are accepted but
    // not searched for.
    return taken ? highest + 1 : proposed;
}

bool isUndoingOrRedoing()
{
    auto* manager = VUndoManager::get();
    return manager != nullptr && manager->isPerformingUndoRedo();
}

juce::File fileFromStoredPath (const juce::String& storedPath)
{
    const auto path = Velmora::Platform::normaliseStoredPath (storedPath);

    // Tested after normalising, since what counts as absolute depends on the system's path form.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    return juce::File (path);
}
}
