// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Canvas/IdentityChildActions.h"

namespace
{
    // One class serves both directions: `adding` decides whether perform() adds or takes, and
    // undo() does the opposite. Holding the child as a ValueTree keeps its node alive while it is
    // out of the tree, so the same node goes back in.
    class ChildAction final : public juce::UndoableAction
    {
    public:
        // For an append the child has no parent yet, so `place` starts as -1 until take() records
        // one.
        ChildAction (juce::ValueTree parentNode, juce::ValueTree childNode, bool adds)
            : parent (std::move (parentNode)), child (std::move (childNode)), adding (adds),
              place (parent.indexOf (child))
        {
        }

        bool perform() override { return adding ? add() : take(); }
        bool undo() override    { return adding ? take() : add(); }
        int getSizeInUnits() override { return (int) sizeof (*this); }

    private:
        bool add()
        {
            // `place` may equal the child count, which adds at the end. With place 3 and two
            // children left, 3 is not below 3, so -1 appends instead.
            if (! child.getParent().isValid())
                parent.addChild (child, juce::isPositiveAndBelow (place, parent.getNumChildren() + 1) ? place : -1, nullptr);

            // True even when nothing was done, since a failed undo makes the UndoManager clear its
            // history.
            return true;
        }

        bool take()
        {
            if (child.getParent() == parent)
            {
                // Read again at every removal, because the child may have moved since the last
                // one.
                place = parent.indexOf (child);
                parent.removeChild (child, nullptr);
            }

            return true;
        }

        juce::ValueTree parent, child;
        const bool adding;
        int place;
    };
}

namespace IdentityChildActions
{
void append (juce::ValueTree parent, juce::ValueTree child, juce::UndoManager* undo)
{
    if (! parent.isValid() || ! child.isValid() || child.getParent().isValid())
        return;

    if (undo == nullptr)
    {
        parent.appendChild (child, nullptr);
        return;
    }

    // Appended: the place recorded for a redo is the end of the parent at that time.
    undo->perform (new ChildAction (parent, child, true));
}

void remove (juce::ValueTree parent, juce::ValueTree child, juce::UndoManager* undo)
{
    if (! parent.isValid() || child.getParent() != parent)
        return;

    if (undo == nullptr)
    {
        parent.removeChild (child, nullptr);
        return;
    }

    undo->perform (new ChildAction (parent, child, false));
}
}
