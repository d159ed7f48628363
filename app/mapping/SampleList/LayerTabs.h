// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The mapping page's bar of one tab per layer, along the top. It reports a change of the
    current tab and a right-click on a tab through two callbacks the page sets. Message
    thread only.
*/
class LayerTabs : public juce::TabbedButtonBar
{
public:
    LayerTabs() : juce::TabbedButtonBar (juce::TabbedButtonBar::TabsAtTop) {}

    std::function<void()> onTabChanged;
    std::function<void (int tabIndex)> onTabRightClicked;

    void currentTabChanged (int, const juce::String&) override
    {
        if (onTabChanged)
            onTabChanged();
    }

    void popupMenuClickOnTab (int tabIndex, const juce::String&) override
    {
        if (onTabRightClicked)
            onTabRightClicked (tabIndex);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerTabs)
};
