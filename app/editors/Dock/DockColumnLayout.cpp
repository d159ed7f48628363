// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Dock/DockColumnLayout.h"

// Holds four components in slots and stacks them in a column. setContent() stores the heights,
// exchanges the slots through replace() and then lays out once; resized() repeats the layout from
// the stored values whenever the size changes.
void DockColumnLayout::setContent (juce::Component* newTop, int newTopHeight, juce::Component* newSecond,
                                   int newSecondHeight, juce::Component* newCentre, juce::Component* newBottom,
                                   int newBottomHeight)
{
    topHeight = newTopHeight;
    secondHeight = newSecondHeight;
    bottomHeight = newBottomHeight;

    replace (top, newTop);
    replace (second, newSecond);
    replace (centre, newCentre);
    replace (bottom, newBottom);

    // New content does not change this component's size, so the layout has to be asked for here.
    resized();
}

void DockColumnLayout::replace (Slot& slot, juce::Component* newComponent)
{
    if (slot.getComponent() == newComponent)
        return;

    // A component that another parent has taken in the meantime is left where it is.
    if (slot != nullptr && slot->getParentComponent() == this)
        removeChildComponent (slot);

    slot = nullptr;

    if (newComponent != nullptr)
    {
        if (auto* oldParent = newComponent->getParentComponent())
            oldParent->removeChildComponent (newComponent);

        slot = newComponent;
        addAndMakeVisible (newComponent);
    }
}

void DockColumnLayout::resized()
{
    // Each strip is cut from what the ones before it left. A height of 400 with strips of 40, 30
    // and 100 leaves 230 for the centre; when space runs out, the centre shrinks to nothing first.
    auto area = getLocalBounds();

    if (top != nullptr && topHeight > 0)
        top->setBounds (area.removeFromTop (topHeight));

    if (second != nullptr && secondHeight > 0)
        second->setBounds (area.removeFromTop (secondHeight));

    if (bottom != nullptr && bottomHeight > 0)
        bottom->setBounds (area.removeFromBottom (bottomHeight));

    if (centre != nullptr)
        centre->setBounds (area);
}
