// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Assets/FontPage.h"

// Lists the system's typeface names, narrowed by the search text, and describes a dragged row to
// the canvas. refreshFontList fills shownFonts, and the row count, painting and dragging index
// that array, so a row number holds only until the next refresh. Each change of the search text
// runs the refresh again.
GuiAssetsBrowser::FontPage::FontPage()
{
    search.setTextToShowWhenEmpty ("Search fonts", juce::Colour (0xff666666));
    search.onTextChange = [this] { refreshFontList(); };
    addAndMakeVisible (search);

    list.setRowHeight (24);
    addAndMakeVisible (list);

    refreshFontList();
}

GuiAssetsBrowser::FontPage::~FontPage()
{
    // shownFonts is destroyed before list, so the list must stop asking this model for rows first.
    list.setModel (nullptr);
}

void GuiAssetsBrowser::FontPage::refreshFontList()
{
    allFonts = juce::Font::findAllTypefaceNames();
    allFonts.sort (true);

    // Typing " ARI " gives "ari", which matches "Arial"; blank text lets every name through.
    const auto wanted = search.getText().trim().toLowerCase();
    shownFonts.clear();

    for (const auto& name : allFonts)
        if (wanted.isEmpty() || name.toLowerCase().contains (wanted))
            shownFonts.add (name);

    list.updateContent();
    // The names can change while their count stays the same, so the rows are redrawn regardless.
    list.repaint();
}

juce::var GuiAssetsBrowser::FontPage::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (rows.isEmpty() || ! juce::isPositiveAndBelow (rows[0], shownFonts.size()))
        return {};

    auto* description = new juce::DynamicObject();
    description->setProperty ("source", "AssetBrowser");
    description->setProperty ("assetKind", "Font");
    description->setProperty ("fontName", shownFonts[rows[0]]);
    return juce::var (description);
}

int GuiAssetsBrowser::FontPage::getNumRows()
{
    return shownFonts.size();
}

void GuiAssetsBrowser::FontPage::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask to paint rows past the last entry.
    if (! juce::isPositiveAndBelow (row, shownFonts.size()))
        return;

    g.fillAll (selected ? themeColour (ThemeColour::accent).withAlpha (0.35f)
                        : themeColour (ThemeColour::navigationBackground).withAlpha (0.4f));
    g.setColour (themeColour (ThemeColour::text));
    g.setFont (13.0f);
    g.drawText (shownFonts[row], 8, 0, width - 16, height, juce::Justification::centredLeft, true);
}

void GuiAssetsBrowser::FontPage::paint (juce::Graphics& g)
{
    g.fillAll (themeColour (ThemeColour::navigationBackground));
}

void GuiAssetsBrowser::FontPage::resized()
{
    auto area = getLocalBounds().reduced (4);
    search.setBounds (area.removeFromTop (28));
    list.setBounds (area);
}
