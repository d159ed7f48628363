// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Panels/AssetBrowser.h"

// Frames one borrowed component under a fixed header, with an optional notice line between them.
// setContent and setShowBetaNotice change what is shown and then call resized, which divides the
// height from the top down: header, notice if on, content. The content is held as a plain pointer
// that the destructor also reads, so its owner must replace it through setContent before deleting
// it. Visibility of the whole panel is left to the owner through onToggleVisibility.
const juce::String AssetBrowser::noticeText
    { "BETA NOTICE: This panel is still under development. Some connectivity features may be limited." };

AssetBrowser::AssetBrowser (bool shouldShowBetaNotice)
    : showBetaNotice (shouldShowBetaNotice)
{
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff9500));
    addAndMakeVisible (titleLabel);

    hideButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2a2a));
    hideButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcccccc));
    // The callback is looked up at click time, so the owner may assign or replace it after
    // construction; with none set the click does nothing.
    hideButton.onClick = [this]
    {
        if (onToggleVisibility)
            onToggleVisibility();
    };
    addAndMakeVisible (hideButton);

    if (showBetaNotice)
        setUpNotice();
}

AssetBrowser::~AssetBrowser()
{
    // The content belongs to its owner, which may outlive this panel.
    if (content != nullptr && content->getParentComponent() == this)
        removeChildComponent (content);
}

void AssetBrowser::setUpNotice()
{
    noticeLabel.setText (noticeText, juce::dontSendNotification);
    noticeLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    noticeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffa500));
    noticeLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (noticeLabel);
}

void AssetBrowser::setContent (juce::Component* newContent)
{
    if (newContent != content)
    {
        // The parent is checked because the component may have been added to another parent since;
        // it must not be pulled out of that one.
        if (content != nullptr && content->getParentComponent() == this)
            removeChildComponent (content);

        content = newContent;

        if (content != nullptr)
            addAndMakeVisible (content);

        // Adding a child gives it no bounds, so the new content is laid out here instead of
        // waiting for the next size change.
        resized();
        return;
    }

    if (content != nullptr)
    {
        content->setVisible (true);
        content->repaint();
    }
}

void AssetBrowser::setShowBetaNotice (bool shouldShow)
{
    if (shouldShow != showBetaNotice)
    {
        showBetaNotice = shouldShow;

        if (showBetaNotice)
            setUpNotice();
        else
            removeChildComponent (&noticeLabel);
    }

    resized();
}

void AssetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colour (0xff3d2a1a));
    // The 28 px band and the line on its last row (y = 27) match the header height that resized
    // takes off.
    g.fillRect (0, 0, getWidth(), 28);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawHorizontalLine (27, 0.0f, (float) getWidth());
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());
}

void AssetBrowser::resized()
{
    auto area = getLocalBounds();
    auto header = area.removeFromTop (28);
    // In a 240 px wide panel the button's strip starts at x = 190 and shrinks to 42 x 20; the
    // title then takes x = 8 to 190.
    hideButton.setBounds (header.removeFromRight (50).reduced (4));
    titleLabel.setBounds (header.withTrimmedLeft (8));

    if (showBetaNotice)
        noticeLabel.setBounds (area.removeFromTop (32).reduced (8, 2));

    if (content != nullptr)
        content->setBounds (area);
}
