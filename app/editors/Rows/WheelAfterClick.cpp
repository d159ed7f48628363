// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/WheelAfterClick.h"

WheelAfterClick::WheelAfterClick (juce::Slider& s) : slider (s)
{
    slider.setScrollWheelEnabled (false);
    slider.addMouseListener (this, true);   // its text box too
}

WheelAfterClick::~WheelAfterClick()
{
    slider.removeMouseListener (this);
}

void WheelAfterClick::mouseDown (const juce::MouseEvent&)
{
    slider.setScrollWheelEnabled (true);
}

void WheelAfterClick::mouseExit (const juce::MouseEvent& event)
{
    // Moving between the slider and its own text box (or the text box's editor) is no leaving.
    auto* now = event.source.getComponentUnderMouse();

    if (now != &slider && ! slider.isParentOf (now))
        slider.setScrollWheelEnabled (false);
}
