// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Panels/FXAssetPanel.h"

namespace
{
    // Indexed by tab number, so the order must match tabButtons and tabContent.
    const char* const hints[] = { "Drag components to canvas", "Click to load template", "Drag module sets to canvas" };
}

FXAssetPanel::FXAssetPanel()
{
    for (int i = 0; i < 3; ++i)
    {
        // `i` is captured by value, so each button keeps its own tab number after the loop ends.
        tabButtons[(size_t) i]->onClick = [this, i] { selectTab (i); };
        addAndMakeVisible (*tabButtons[(size_t) i]);
    }

    addAndMakeVisible (componentsTab);
    // These two are added hidden; selectTab switches visibility from then on.
    addChildComponent (templatesTab);
    addChildComponent (modulesTab);

    // Forwards through the panel's own callback, read at click time, so the owner can set it once
    // the panel exists.
    templatesTab.onTemplateSelected = [this] (const FXTemplateItem& item)
    {
        if (onTemplateSelected)
            onTemplateSelected (item);
    };

    hintLabel.setFont (juce::Font (10.0f));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xff78787d));
    hintLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (hintLabel);

    // Runs last because it touches the buttons, the tab contents and the hint together, bringing
    // all of them to tab 0.
    selectTab (0);
}

juce::Component& FXAssetPanel::tabContent (int index) noexcept
{
    switch (index)
    {
        case 1:  return templatesTab;
        case 2:  return modulesTab;
        default: return componentsTab;
    }
}

void FXAssetPanel::selectTab (int index)
{
    // Out-of-range numbers go to the nearest tab (-1 gives 0, 5 gives 2), which also keeps the
    // index into `hints` valid.
    currentTab = juce::jlimit (0, 2, index);

    for (int i = 0; i < 3; ++i)
    {
        tabButtons[(size_t) i]->setActive (i == currentTab);
        tabContent (i).setVisible (i == currentTab);
    }

    hintLabel.setText (hints[currentTab], juce::dontSendNotification);
}

void FXAssetPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232328));

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff303035), 0.0f, juce::Colour (0xff28282d), 36.0f));
    // The 36 px header and 20 px footer drawn here repeat the heights used in resized; change them
    // together.
    g.fillRect (0, 0, getWidth(), std::min (36, getHeight()));
    g.setColour (juce::Colour (0xff3c3c41));
    g.drawHorizontalLine (35, 0.0f, (float) getWidth());

    g.setColour (juce::Colour (0xff28282d));
    g.fillRect (0, getHeight() - 20, getWidth(), 20);
    g.setColour (juce::Colour (0xff37373c));
    g.drawHorizontalLine (getHeight() - 20, 0.0f, (float) getWidth());
}

void FXAssetPanel::resized()
{
    auto area = getLocalBounds();
    const auto header = area.removeFromTop (36);
    const auto footer = area.removeFromBottom (20);

    auto tabRow = header.reduced (4);
    // Whole-pixel division: a 262 px panel has a 254 px row, so each tab gets 84 px and 2 px stay
    // free at the right.
    const auto tabWidth = tabRow.getWidth() / 3;

    for (auto* button : tabButtons)
        button->setBounds (tabRow.removeFromLeft (tabWidth).reduced (1));

    hintLabel.setBounds (footer);

    // Hidden tabs are sized too, so selectTab only has to switch visibility.
    for (int i = 0; i < 3; ++i)
        tabContent (i).setBounds (area);
}
