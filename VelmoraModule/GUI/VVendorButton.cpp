// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VVendorButton.h"

// The first text serves as both component name and caption, the second as the tooltip.
VVendorButton::VVendorButton()
    : juce::TextButton ("Info", "Display Vendor Info")
{
}

VVendorButton::~VVendorButton() = default;

void VVendorButton::setColours (juce::Colour buttonOff, juce::Colour buttonOn, juce::Colour textOff,
                                juce::Colour textOn, juce::Colour border)
{
    // Colours set on the component itself take precedence over the look-and-feel's, and a changed
    // value repaints the button without a call here.
    setColour (juce::TextButton::buttonColourId, buttonOff);
    setColour (juce::TextButton::buttonOnColourId, buttonOn);
    setColour (juce::TextButton::textColourOffId, textOff);
    setColour (juce::TextButton::textColourOnId, textOn);
    // The standard button look draws its frame in this colour.
    setColour (juce::ComboBox::outlineColourId, border);
}
