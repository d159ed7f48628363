// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A category row of the Components tab: the name in upper case after a strip of the
    category's colour, and "-" or "+" for its expanded state, which a click flips. Message
    thread. */
class CollapsibleCategoryHeader final : public juce::Component
{
public:
    CollapsibleCategoryHeader (const juce::String& categoryName, juce::Colour categoryColour);

    const juce::String& getCategoryName() const noexcept { return name; }
    bool isExpanded() const noexcept { return expanded; }

    /** After a click, with the new state. */
    std::function<void (bool expanded)> onToggle;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override  { repaint(); }

private:
    juce::String name;
    juce::Colour colour;
    bool expanded = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollapsibleCategoryHeader)
};
