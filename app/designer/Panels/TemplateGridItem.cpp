// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Panels/TemplateGridItem.h"

// Paints one template as a card and hands its own copy of the template to onClick.
TemplateGridItem::TemplateGridItem (const FXTemplateItem& templateItem)
    : item (templateItem)
{
}

void TemplateGridItem::paint (juce::Graphics& g)
{
    // `card` is used up from the top. In a 140 px tile it is 132 px high: 80 for the preview
    // strip, 4 of gap, 18 for the name and 28 for the description, which leaves 2. Making one part
    // taller needs a taller tile in TemplatesTab::resized.
    auto card = getLocalBounds().reduced (4);
    g.setColour (juce::Colour (isMouseOver() ? 0xff37373c : 0xff28282d));
    g.fillRoundedRectangle (card.toFloat(), 6.0f);

    const auto preview = card.removeFromTop (80).reduced (4);

    // The built-in templates have a null image, so they take the placeholder branch.
    if (item.thumbnail.isValid())
    {
        g.drawImage (item.thumbnail, preview.toFloat(), juce::RectanglePlacement::centred);
    }
    else
    {
        g.setColour (juce::Colour (0xff3c3c41));
        g.fillRoundedRectangle (preview.toFloat(), 4.0f);
        g.setColour (juce::Colour (0xff646469));
        g.drawText ("Preview", preview, juce::Justification::centred);
    }

    card.removeFromTop (4);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (item.name, card.removeFromTop (18), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xff96969b));
    g.setFont (10.0f);
    g.drawText (item.description, card.removeFromTop (28), juce::Justification::centred, true);
}

void TemplateGridItem::mouseUp (const juce::MouseEvent& e)
{
    if ((e.mods.isLeftButtonDown() || e.getNumberOfClicks() == 1) && onClick)
        onClick (item);
}
