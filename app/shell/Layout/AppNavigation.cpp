// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Layout/AppNavigation.h"

#include "VelmoraBinaryData.h"

namespace
{
    // Fixed for each page button: the eight of them take 960 pixels from the left edge.
    constexpr int pageButtonWidth = 120;
    // Shared by the page buttons only, so the Connect and Test toggles switch independently of
    // them.
    constexpr int radioGroup = 1001;
}

AppNavigation::AppNavigation()
{
    AppTheme::get().addListener (this);

    addNavButton ("Home", 0, VelmoraBinaryData::housesolid_svg, (size_t) VelmoraBinaryData::housesolid_svgSize);
    addNavButton ("GUI Designer", 1, VelmoraBinaryData::gui_editor_svg, (size_t) VelmoraBinaryData::gui_editor_svgSize);
    addNavButton ("Sample Editor", 2, VelmoraBinaryData::mapping_editor_svg, (size_t) VelmoraBinaryData::mapping_editor_svgSize);

    // Page numbers are not button positions: Settings is the eighth button, at index 7, but opens
    // page 8, and page 7 has no button. These five share one icon.
    for (const auto& [text, page] : { std::pair<const char*, int> { "FX Editor", 3 }, { "Synth Editor", 4 },
                                      { "Expansions", 5 }, { "Playground", 6 }, { "Settings", 8 } })
        addNavButton (text, page, VelmoraBinaryData::settings_svg, (size_t) VelmoraBinaryData::settings_svgSize);

    // The state has already flipped when onClick runs, so the callback receives the new state.
    connectButton.setClickingTogglesState (true);
    connectButton.onClick = [this]
    {
        if (onConnectToggled)
            onConnectToggled (connectButton.getToggleState());
    };

    testButton.setClickingTogglesState (true);
    testButton.onClick = [this]
    {
        if (onTestToggled)
            onTestToggled (testButton.getToggleState());
    };

    addAndMakeVisible (connectButton);
    addAndMakeVisible (testButton);

    // The callbacks are not set yet, so switching Home on changes no page.
    navButtons.getFirst()->setToggleState (true, juce::sendNotification);
}

AppNavigation::~AppNavigation()
{
    // The theme object is shared and would otherwise go on calling a bar that no longer exists.
    AppTheme::get().removeListener (this);
}

// Appends to navButtons and buttonPages together: the same index must mean the same button in
// both, as the lookups by page rely on it.
void AppNavigation::addNavButton (const juce::String& text, int page, const void* iconData, size_t iconSize)
{
    auto* button = navButtons.add (new NavButton (text, iconData, iconSize));
    buttonPages.add (page);
    button->setTooltip (text);
    button->setClickingTogglesState (true);
    button->setRadioGroupId (radioGroup, juce::sendNotification);
    button->onClick = [this, button, page]
    {
        // The group tells the button it turns off with a click as well; only the button
        // turned on chooses its page.
        if (onPageSelected && button->getToggleState())
            onPageSelected (page);
    };
    addAndMakeVisible (button);
}

NavButton* AppNavigation::getButtonForPage (int page) const
{
    // The index is -1 for a page without a button, such as 7, and the result is then null.
    const auto index = buttonPages.indexOf (page);
    return index >= 0 ? navButtons[index] : nullptr;
}

void AppNavigation::showPage (int page)
{
    // Each button is set explicitly, so a page without a button turns them all off. Sending
    // notifications here would raise onPageSelected and report the page back to whoever had just
    // shown it.
    for (int i = 0; i < navButtons.size(); ++i)
        navButtons[i]->setToggleState (buttonPages[i] == page, juce::dontSendNotification);
}

void AppNavigation::setPageAvailable (int page, bool available)
{
    // Does nothing for a page without a button. Only clicking is affected: showPage can still
    // light a disabled button.
    if (auto* button = getButtonForPage (page))
        button->setEnabled (available);
}

void AppNavigation::resized()
{
    auto bounds = getLocalBounds();

    for (auto* button : navButtons)
        button->setBounds (bounds.removeFromLeft (pageButtonWidth));

    // Measured from the full bounds, not from what the page buttons left over. At 260 wide, the 10
    // pixel margins leave 240, exactly 110 for Test, a gap of 10 and 120 for Connect.
    auto right = getLocalBounds().removeFromRight (juce::jmin (getWidth(), 260)).reduced (10, 8);
    testButton.setBounds (right.removeFromRight (110));
    right.removeFromRight (10);
    connectButton.setBounds (right.removeFromRight (120));
}

void AppNavigation::paint (juce::Graphics& g)
{
    g.fillAll (AppTheme::get().getColour (ThemeColour::navigationBackground));
}
