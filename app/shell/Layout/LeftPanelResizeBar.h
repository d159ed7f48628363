// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/MainComponent.h"

/** The thin bar between the side panel and the page: dragging it sets the hub's side-panel
    width, within 300 to 600 pixels. Message thread. */
class MainComponent::LeftPanelResizeBar final : public juce::Component
{
public:
    static constexpr int minimumWidth = 300, maximumWidth = 600;

    LeftPanelResizeBar (MainComponent& owner, int initialWidth);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    MainComponent& owner;
    int dragStartWidth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPanelResizeBar)
};
