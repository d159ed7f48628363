// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VDropDown.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"

namespace
{
    // Keeps "no colour given" apart from a real colour: on nullopt, setColours leaves the
    // look-and-feel's colour as it is, where transparent black would overwrite it.
    std::optional<juce::Colour> optionalColour (const juce::ValueTree& node, const juce::Identifier& name)
    {
        if (node[name].toString().isEmpty())
            return std::nullopt;

        return ColourText::fromValue (node[name]);
    }
}

VDropDown::Colours VDropDown::Colours::fromNode (const juce::ValueTree& node)
{
    Colours colours;
    colours.background = ColourText::getColour (node, IDs::bgColor);
    colours.text = ColourText::getColour (node, IDs::textColor);
    colours.outline = ColourText::getColour (node, IDs::outlineColor);
    colours.arrow = ColourText::getColour (node, IDs::arrowColor);
    colours.popupBackground = optionalColour (node, IDs::popupBgColor);
    colours.popupText = optionalColour (node, IDs::popupTextColor);
    colours.popupHighlightBackground = optionalColour (node, IDs::popupHighlightBgColor);
    colours.popupHighlightText = optionalColour (node, IDs::popupHighlightTextColor);
    return colours;
}

VDropDown::VDropDown() : juce::ComboBox (juce::String())
{
    // Each box has its own look-and-feel, so the pop-up colours and typeface set on it do not
    // reach other boxes.
    setLookAndFeel (&lnf);
}

VDropDown::~VDropDown()
{
    // The look-and-feel member goes before the combo box base: stop using it first.
    setLookAndFeel (nullptr);
}

void VDropDown::setColours (const Colours& colours)
{
    setColour (juce::ComboBox::backgroundColourId, colours.background);
    setColour (juce::ComboBox::textColourId, colours.text);
    setColour (juce::ComboBox::outlineColourId, colours.outline);
    setColour (juce::ComboBox::arrowColourId, colours.arrow);

    // The highlight takes the plain background first, so a node that gives only a background gets
    // highlighted rows in that same colour. An absent colour sets nothing, so a value from an
    // earlier call stays in place.
    if (colours.popupBackground.has_value())
    {
        lnf.setColour (juce::PopupMenu::backgroundColourId, *colours.popupBackground);
        lnf.setColour (juce::PopupMenu::highlightedBackgroundColourId, *colours.popupBackground);
    }

    if (colours.popupText.has_value())
    {
        lnf.setColour (juce::PopupMenu::textColourId, *colours.popupText);
        lnf.setColour (juce::PopupMenu::highlightedTextColourId, *colours.popupText);
    }

    // Has to come after the plain pop-up colours, which write the same highlight ids and would
    // otherwise replace these.
    if (colours.popupHighlightBackground.has_value())
        lnf.setColour (juce::PopupMenu::highlightedBackgroundColourId, *colours.popupHighlightBackground);

    if (colours.popupHighlightText.has_value())
        lnf.setColour (juce::PopupMenu::highlightedTextColourId, *colours.popupHighlightText);
}

void VDropDown::setTypefaceName (const juce::String& typefaceName)
{
    lnf.setComboBoxTypefaceName (typefaceName);
    // The box's label takes its font from the look-and-feel when the box lays it out.
    resized();
    repaint();
}

void VDropDown::setCentredText (bool shouldCentre)
{
    setJustificationType (shouldCentre ? juce::Justification::centred : juce::Justification::centredLeft);
}

void VDropDown::setItemTexts (const juce::StringArray& texts)
{
    // Also drops the selection, so callers that want an item selected must select it after this
    // call.
    clear (juce::dontSendNotification);

    auto* menu = getRootMenu();

    // Ids start at 1 because the combo box uses id 0 for "nothing selected".
    for (int i = 0; i < texts.size(); ++i)
        menu->addItem (i + 1, texts[i]);
}

void VDropDown::showPresets (const juce::StringArray& presetNames, int selectedIndex)
{
    setItemTexts (presetNames);

    // Index 2 selects id 3; an index of -1 or one equal to the number of presets leaves the box
    // unselected.
    if (juce::isPositiveAndBelow (selectedIndex, presetNames.size()))
        setSelectedId (selectedIndex + 1, juce::dontSendNotification);
}

void VDropDown::showFxPresets (const juce::StringArray& fxPresetNames)
{
    if (fxPresetNames.isEmpty())
    {
        setItemTexts ({ "No FX Presets" });
        setSelectedId (1, juce::dontSendNotification);
        return;
    }

    setItemTexts (fxPresetNames);
    // This text can show because setItemTexts has just left nothing selected.
    setTextWhenNothingSelected ("Select FX Preset");
}

bool VDropDown::addFallbackItemIfEmpty (const juce::String& linkId)
{
    // Existing items are left alone, so call this only after the box has had its chance to be
    // filled.
    if (getNumItems() > 0)
        return false;

    setItemTexts ({ linkId.isEmpty() ? juce::String ("Select") : linkId });
    // Selecting the item makes its text show in the closed box.
    setSelectedId (1, juce::dontSendNotification);
    return true;
}
