// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Assets/GuiAssetsBrowser.h"

/** The "Fonts" page: the typefaces installed on the system, filtered by a search field; a row
    is dragged onto the canvas as a label in that typeface. Message thread only. */
class GuiAssetsBrowser::FontPage final : public juce::Component,
                                         public juce::DragAndDropContainer,
                                         private juce::ListBoxModel
{
public:
    FontPage();
    ~FontPage() override;

    void refreshFontList();

    juce::TextEditor& getSearch() noexcept { return search; }
    const juce::StringArray& getShownFonts() const noexcept { return shownFonts; }

    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

    juce::TextEditor search;
    juce::ListBox list { "Fonts", this };
    juce::StringArray allFonts, shownFonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontPage)
};
