// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the synth and FX editor pages need of the designer's centre canvas: a component that
    the page sizes, and two callbacks it reacts to. The designer makes it
    (`GuiDesignerPage::createCenterCanvas`); the page owns it. Message thread only.
*/
class CenterCanvas : public juce::Component
{
public:
    /** An item on the canvas: the type text it was made with ("Knob", "Slider", "Fader",
        "Button" or another text) and its bounds relative to the canvas. */
    class PlacedComponent
    {
    public:
        virtual ~PlacedComponent() = default;
        virtual juce::String getTypeName() const = 0;
        virtual juce::Rectangle<int> getPlacedBounds() const = 0;
    };

    ~CenterCanvas() override = default;

    /** Raised when a click selects a placed component, and again after one has been added;
        never with null. */
    std::function<void (PlacedComponent*)> onComponentSelected;

    /** Raised after a component has been added at the canvas centre (80 by 80) and selected;
        never with null. */
    std::function<void (PlacedComponent*)> onComponentAdded;
};
