// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Views/ProjectSidebar.h"

// Keeps a list of project names that narrows while the user types and disappears while the
// browsing view is on. Search text goes into `filterText`, `refreshProjectList()` rebuilds
// `filteredNames` from it, and the list box then reads its rows back through `getNumRows()` and
// `paintListBoxItem()`. Row numbers therefore index `filteredNames`, not `projectNames`, and a
// change to the filtered names must be followed by an update of the list box.
Playground::ProjectSidebar::ProjectSidebar()
{
    titleLabel.setText ("Projects", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);

    searchField.setTextToShowWhenEmpty ("Search...", juce::Colour (infoArgb));
    searchField.onTextChange = [this]
    {
        filterText = searchField.getText();
        refreshProjectList();
    };
    addAndMakeVisible (searchField);

    listBox.setRowHeight (rowHeight);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (backgroundArgb));
    listBox.setModel (this);
    addAndMakeVisible (listBox);

    browseButton.onClick = [this] { toggleBrowsing(); };
    addAndMakeVisible (browseButton);

    // `infoLabels` owns these labels, while `addAndMakeVisible()` only makes them children.
    // `resized()` divides the width by three, so a fourth text needs a change there too.
    for (const auto* text : { "Tempo: 120", "Key: C Maj", "Tracks: 4" })
    {
        auto* label = infoLabels.add (new juce::Label ({}, text));
        label->setColour (juce::Label::textColourId, juce::Colour (infoArgb));
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }

    refreshProjectList();
}

Playground::ProjectSidebar::~ProjectSidebar()
{
    // The list box holds a plain pointer to this object as its model and, being a member, is
    // destroyed after this body, so the pointer is cleared first.
    listBox.setModel (nullptr);
}

void Playground::ProjectSidebar::refreshProjectList()
{
    filteredNames.clear();

    for (const auto& name : projectNames)
        if (filterText.isEmpty() || name.containsIgnoreCase (filterText))
            filteredNames.add (name);

    // `updateContent()` makes the list box ask for the row count again. The repaint covers a
    // change of names with an equal count: "st" leaves only "Granular Study" and "se" only "Chill
    // Set", one row each.
    listBox.updateContent();
    listBox.repaint();
}

void Playground::ProjectSidebar::toggleBrowsing()
{
    browsing = ! browsing;
    titleLabel.setText (browsing ? "File Browser" : "Projects", juce::dontSendNotification);
    browseButton.setButtonText (browsing ? "Show Projects" : "Browse Files");
    listBox.setVisible (! browsing);
    resized();
}

int Playground::ProjectSidebar::getNumRows()
{
    return filteredNames.size();
}

void Playground::ProjectSidebar::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, filteredNames.size()))
        return;

    g.fillAll (selected ? juce::Colour (0xff181d25) : juce::Colour (backgroundArgb).darker (0.2f));
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawText (filteredNames[row], 10, 0, width - 20, height, juce::Justification::centredLeft, true);
}

void Playground::ProjectSidebar::selectedRowsChanged (int lastRowSelected)
{
    // With nothing selected the row is -1, which the range test rejects. The callback is tested as
    // well, because calling an empty `std::function` throws.
    if (juce::isPositiveAndBelow (lastRowSelected, filteredNames.size()) && onProjectSelected)
        onProjectSelected (filteredNames[lastRowSelected]);
}

void Playground::ProjectSidebar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
    g.setColour (juce::Colour (borderArgb));
    g.drawRect (getLocalBounds(), 1);
}

void Playground::ProjectSidebar::resized()
{
    auto inner = getLocalBounds().reduced (8);
    titleLabel.setBounds (inner.removeFromTop (24));
    searchField.setBounds (inner.removeFromTop (26));
    inner.removeFromTop (6);

    auto block = inner.removeFromBottom (juce::jmin (90, inner.getHeight()));
    browseButton.setBounds (block.removeFromBottom (32));

    // On a short sidebar the labels give way rather than cover the button.
    const auto slotWidth = inner.getWidth() / 3;
    // The button has already taken its 32 pixels. A full block of 90 leaves 58, less 2 is 56,
    // capped at 48; a block of 50 gives 16; a block of 20 gives -2, raised to 0.
    const auto infoHeight = juce::jlimit (0, 48, block.getHeight() - 2);

    for (int i = 0; i < infoLabels.size(); ++i)
        infoLabels[i]->setBounds (inner.getX() + i * slotWidth + 2, block.getY() + 2, juce::jmax (0, slotWidth - 4), infoHeight);

    listBox.setBounds (inner);
}
