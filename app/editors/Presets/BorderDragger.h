// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A resizable border that tells its owner when a drag starts, moves and ends, so the GUI
    designer can record the resize of the element it frames. Message thread only. */
class BorderDragger : public juce::ResizableBorderComponent
{
public:
    using juce::ResizableBorderComponent::ResizableBorderComponent;

    std::function<void()> onDragStart; // before the border handles the press
    std::function<void()> onDrag;      // after the border has handled the drag
    std::function<void()> onDragEnd;   // after the border has handled the release

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
};
