// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Marketplace/Marketplace.h"

// Builds the storefront's fixed frame and the viewport that scrolls the product cards.
// Constructors set texts, colours and child components, while positions come only from the resized
// methods, so nothing has a place until the page is given a size. Marketplace::resized cuts the
// search bar, sidebar and banner off one shrinking rectangle in that order and leaves the rest to
// the viewport. The grid then receives its width from here and works out from it the height it
// needs.
Marketplace::Marketplace()
{
    // Promises JUCE that paint covers the whole area, so nothing behind the page is drawn; the
    // fill in paint must therefore stay opaque.
    setOpaque (true);
    addAndMakeVisible (searchBar);
    addAndMakeVisible (categorySidebar);
    addAndMakeVisible (featuredBanner);
    // The false keeps ownership here: the grid is a member, and a viewport that deleted it would
    // destroy it a second time.
    gridViewport.setViewedComponent (&productGrid, false);
    gridViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (gridViewport);
}

void Marketplace::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff141414));
}

// The order of the cuts decides who gets the corners: the search bar spans the full width, and the
// banner starts right of the sidebar. At 1500 by 900 the bar is 1500 by 56, the sidebar 200 by
// 844, the banner 1300 by 140 and the viewport 1300 by 704.
void Marketplace::resized()
{
    auto area = getLocalBounds();
    searchBar.setBounds (area.removeFromTop (juce::jmin (56, area.getHeight())));
    categorySidebar.setBounds (area.removeFromLeft (juce::jmin (200, area.getWidth())));
    featuredBanner.setBounds (area.removeFromTop (juce::jmin (140, area.getHeight())));
    gridViewport.setBounds (area);
    // Passes on the width only, 20 pixels less than the viewport's to leave room for the vertical
    // scroll bar; the height is handed back unchanged because the grid sets it itself.
    productGrid.setSize (juce::jmax (0, gridViewport.getWidth() - 20), productGrid.getHeight());
    // setSize calls resized only when the size really changes, so this call makes sure the cards
    // are placed in any case.
    productGrid.resized();
}

//==============================================================================
Marketplace::SearchBar::SearchBar()
{
    searchField.setTextToShowWhenEmpty ("Search instruments, effects, samples...", juce::Colour (0xff888888));
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2a2a2a));
    searchField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a3a3a));
    searchField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    filtersButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a3a3a));

    // Ids start at 1 because a ComboBox uses 0 for "nothing selected".
    sortChoice.addItem ("Most Popular", 1);
    sortChoice.addItem ("Newest", 2);
    sortChoice.addItem ("Price: Low to High", 3);
    sortChoice.addItem ("Price: High to Low", 4);
    sortChoice.addItem ("Best Rated", 5);
    sortChoice.setSelectedId (1, juce::dontSendNotification);
    sortChoice.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff2a2a2a));

    addAndMakeVisible (searchField);
    addAndMakeVisible (filtersButton);
    addAndMakeVisible (sortChoice);
}

void Marketplace::SearchBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colour (0xff333333));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

// Works from the right edge inwards, so the search field takes whatever width is left. In a bar
// 1500 wide the sort box starts at x 1338, the filters button at 1248, and the field runs from 12
// to 1238.
void Marketplace::SearchBar::resized()
{
    auto inner = getLocalBounds().reduced (12, 8);
    sortChoice.setBounds (inner.removeFromRight (juce::jmin (150, inner.getWidth())));
    inner.removeFromRight (10);
    filtersButton.setBounds (inner.removeFromRight (80));
    inner.removeFromRight (10);
    searchField.setBounds (inner);
}

//==============================================================================
Marketplace::CategorySidebar::CategorySidebar()
{
    titleLabel.setText ("Categories", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);

    // "All Products" has to stay first, since the constructor switches on the first button as the
    // initial choice.
    for (const auto* category : { "All Products", "Instruments", "Synths", "Samplers", "Effects", "Sound Packs",
                                  "Presets", "Templates", "Free" })
    {
        auto* button = buttons.add (new juce::TextButton (category));
        // Together with the shared radio group this keeps one category lit: a click turns its
        // button on and its siblings off, and clicking the lit one leaves it on.
        button->setClickingTogglesState (true);
        button->setRadioGroupId (1);
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3a7bd5));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcccccc));
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (button);
    }

    buttons.getFirst()->setToggleState (true, juce::dontSendNotification);
}

void Marketplace::CategorySidebar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff333333));
    g.drawRect (getLocalBounds(), 1);
}

// Each button has a slot of 36 pixels and is 32 high after the inset. With the margins, title and
// gap, nine buttons need a height of 388; below that the last ones shrink, down to nothing.
void Marketplace::CategorySidebar::resized()
{
    auto inner = getLocalBounds().reduced (12);
    titleLabel.setBounds (inner.removeFromTop (30));
    inner.removeFromTop (10);

    for (auto* button : buttons)
        button->setBounds (inner.removeFromTop (36).reduced (0, 2));
}

//==============================================================================
Marketplace::FeaturedBanner::FeaturedBanner()
{
    titleLabel.setText ("Featured: Moonvale Collection", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (24.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    subtitleLabel.setText ("50+ vintage synth presets. Limited time: 30% off!", juce::dontSendNotification);
    subtitleLabel.setFont (juce::Font (14.0f));
    subtitleLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.8f));

    exploreButton.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    exploreButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff3a7bd5));

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (subtitleLabel);
    addAndMakeVisible (exploreButton);
}

void Marketplace::FeaturedBanner::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The gradient is linear and runs from the top left corner to the bottom right one, so its
    // angle follows the banner's proportions.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a7bd5), 0.0f, 0.0f, juce::Colour (0xff8e44ad), w, h, false));
    g.fillRoundedRectangle (12.0f, 8.0f, w - 24.0f, h - 16.0f, 12.0f);

    g.setColour (juce::Colours::white.withAlpha (0.1f));
    // Both circles reach past the component's edges on purpose of their coordinates, and JUCE
    // clips them there: in a banner 1300 wide this one spans x 1150 to 1350.
    g.fillEllipse (w - 150.0f, -50.0f, 200.0f, 200.0f);
    g.fillEllipse (w - 80.0f, h - 100.0f, 150.0f, 150.0f);
}

void Marketplace::FeaturedBanner::resized()
{
    auto inner = getLocalBounds().reduced (30, 20);
    // The 18 is half the button's height, which centres it vertically.
    exploreButton.setBounds (inner.getRight() - 100, inner.getCentreY() - 18, 100, 36);

    // Stops the text 20 pixels before the button, and never below zero in a narrow banner. At 1300
    // wide the button starts at x 1170 and the text is 1120 wide.
    const auto textWidth = juce::jmax (0, exploreButton.getX() - inner.getX() - 20);
    titleLabel.setBounds (inner.getX(), inner.getY(), textWidth, 40);
    subtitleLabel.setBounds (inner.getX(), inner.getY() + 40, textWidth, 30);
}
