// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/SectionHeaderPropertyComponent.h"
#include "editors/Rows/ChoiceRowValue.h"

#include "GUI/FontLibrary.h"

// Draws a fixed-height title bar that lets mouse clicks through to what lies behind it, and
// separately builds a choice row from the font library's typeface names.
SectionHeaderPropertyComponent::SectionHeaderPropertyComponent (const juce::String& title)
    : juce::PropertyComponent (title, 35)
{
    setInterceptsMouseClicks (false, false);
}

void SectionHeaderPropertyComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
    g.setColour (juce::Colour (titleArgb));
    g.setFont (14.0f);

    // Each trim is limited to the width still left. At a width of 15, the left side takes 10 and
    // the right side the remaining 5, giving an empty area.
    auto area = getLocalBounds();
    area = area.withTrimmedLeft (juce::jmin (10, area.getWidth()));
    area = area.withTrimmedRight (juce::jmin (10, area.getWidth()));
    g.drawText (getName(), area, juce::Justification::centredLeft, true);
}

std::unique_ptr<juce::ChoicePropertyComponent> createFontChoicePropertyComponent (const juce::Value& valueToControl,
                                                                                 const juce::String& name)
{
    const auto names = FontLibrary::getLibraryTypefaceNames();
    juce::Array<juce::var> values;

    // The names serve as both texts and values, so a stored choice does not depend on its position
    // in the list.
    for (const auto& fontName : names)
        values.add (fontName);

    return std::make_unique<juce::ChoicePropertyComponent> (ChoiceRowValue::guard (valueToControl, values), name, names, values);
}
