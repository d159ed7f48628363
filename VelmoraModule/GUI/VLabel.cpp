// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VLabel.h"

// Sets up, once in the constructor, a label that draws only its white centred text, with fill and
// outline at zero alpha both at rest and while editing, and that ignores the mouse.
VLabel::VLabel()
{
    const auto clear = juce::Colour (0x00ffffff);
    setColour (juce::Label::backgroundColourId, clear);
    setColour (juce::Label::outlineColourId, clear);
    setColour (juce::Label::backgroundWhenEditingColourId, clear);
    setColour (juce::Label::outlineWhenEditingColourId, clear);
    setColour (juce::Label::textColourId, juce::Colours::white);
    setJustificationType (juce::Justification::centred);
    setMinimumHorizontalScale (0.1f);
    setEditable (false, false, false);
    setInterceptsMouseClicks (false, false);
}

VLabel::~VLabel() = default;
