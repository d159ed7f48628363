// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the hub needs of the collapsible template strip at the foot of the GUI designer page's
    centre column: its component, whether it is open, and a word when the user opens or closes
    it, so the hub can lay the column out again. Message thread only. */
class TemplateDrawerPanel
{
public:
    virtual ~TemplateDrawerPanel() = default;

    virtual juce::Component& getComponent() = 0;
    virtual bool isExpanded() const = 0;

    /** Raised with the new state after the user opened or closed the drawer. */
    std::function<void (bool expanded)> onExpandedChanged;

    static constexpr int expandedHeight = 180;
    static constexpr int collapsedHeight = 28;
};
