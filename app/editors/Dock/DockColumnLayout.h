// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Stacks up to four components of its caller in a column: a top strip and a second strip of
    fixed heights, a bottom strip of fixed height, and a centre that takes the rest. It does not
    own them and paints nothing. Message thread. */
class DockColumnLayout : public juce::Component
{
public:
    DockColumnLayout() = default;

    /** Puts the components into their slots (null empties a slot). A component that leaves a
        slot is taken off this layout; a new one is taken from its old parent and added here,
        visible. A slot whose height is 0 or less is not laid out. A component deleted by its
        owner simply leaves its slot empty. */
    void setContent (juce::Component* top, int topHeight, juce::Component* second, int secondHeight,
                     juce::Component* centre, juce::Component* bottom, int bottomHeight);

    void resized() override;

    juce::Component* getTop() const noexcept { return top; }
    juce::Component* getSecond() const noexcept { return second; }
    juce::Component* getCentre() const noexcept { return centre; }
    juce::Component* getBottom() const noexcept { return bottom; }

private:
    using Slot = juce::Component::SafePointer<juce::Component>;

    void replace (Slot& slot, juce::Component* newComponent);

    // Safe pointers: the owners may delete their components while they are shown here.
    Slot top, second, centre, bottom;
    int topHeight = 0, secondHeight = 0, bottomHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockColumnLayout)
};
