// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The thin bar between the side panel and the page: dragging it sets the hub's side-panel
    width, within 300 to 600 pixels. Message thread. */
class LeftPanelResizeBar final : public juce::Component
{
public:
    static constexpr int minimumWidth = 300, maximumWidth = 600;

    /** `readPanelWidth` gives the side panel's width as it is; `applyPanelWidth` sets a new
        one (already within the limits) and lays the hub out again. */
    LeftPanelResizeBar (std::function<int()> readPanelWidth, std::function<void (int)> applyPanelWidth);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    std::function<int()> getPanelWidth;
    std::function<void (int)> setPanelWidth;
    int dragStartWidth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPanelResizeBar)
};
