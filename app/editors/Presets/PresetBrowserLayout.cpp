// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Presets/PresetBrowserLayout.h"

#include <algorithm>

namespace
{
    /** Takes up to `amount` (never below 0) from the top of `area`. */
    juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int amount)
    {
        // With 30 pixels left, asking for 50 gives 30 and leaves an empty area, so later takes get
        // empty rectangles instead of negative ones.
        return area.removeFromTop (juce::jlimit (0, area.getHeight(), amount));
    }

    juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int amount)
    {
        return area.removeFromBottom (juce::jlimit (0, area.getHeight(), amount));
    }

    juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int amount)
    {
        return area.removeFromLeft (juce::jlimit (0, area.getWidth(), amount));
    }

    // Length of the body along one axis: the browser less the padding, raised to `floor`, but
    // never longer than the browser. With padding 60 and floor 520, a browser of 800 gives 740,
    // one of 560 gives 520 (not 500) and one of 400 gives 400. The outer jmin also stops a
    // negative padding from growing the body past the browser.
    int bodyLength (int browser, int padding, int floor)
    {
        return juce::jmin (browser, juce::jmax (browser - padding, juce::jmin (floor, browser)));
    }
}

juce::Rectangle<int> PresetBrowserLayout::getDialogBounds (juce::Rectangle<int> browser, const DialogStyleConfig& style)
{
    const auto w = juce::jmax (0, bodyLength (browser.getWidth(), style.dialogWidthPadding, 520));
    const auto h = juce::jmax (0, bodyLength (browser.getHeight(), style.dialogHeightPadding, 360));
    // Integer halves put an odd spare pixel on the right or bottom: 801 less 740 leaves 61, so 30
    // on the left and 31 on the right.
    return { browser.getX() + (browser.getWidth() - w) / 2, browser.getY() + (browser.getHeight() - h) / 2, w, h };
}

// Splits the width left after the gaps by weight. For 620 pixels, gap 10 and weights 1, 1, 1, 2,
// the shared width is 590, the first three columns get 118 each, and the preset column takes the
// remaining 236.
juce::Array<juce::Rectangle<int>> PresetBrowserLayout::getColumnBounds (juce::Rectangle<int> area, const DialogStyleConfig& style)
{
    // Weights below 0 from a damaged style count as 0, so the shares stay within the area.
    const float flex[] = { style.showCategoryColumn ? juce::jmax (0.0f, style.categoryColumnFlex) : 0.0f,
                           style.showFolderColumn ? juce::jmax (0.0f, style.folderColumnFlex) : 0.0f,
                           style.showTagColumn ? juce::jmax (0.0f, style.tagColumnFlex) : 0.0f,
                           juce::jmax (0.2f, style.presetColumnFlex) };
    // At least 0.2 because of the preset column's minimum, so the division below never meets a
    // zero total.
    const auto total = flex[0] + flex[1] + flex[2] + flex[3];
    const auto gap = juce::jmax (0, style.columnGap);
    // Counts by weight, not by the show flags: a shown column of weight 0 is skipped in the loop
    // and must not reserve a gap either.
    const auto shownBefore = (flex[0] > 0.0f ? 1 : 0) + (flex[1] > 0.0f ? 1 : 0) + (flex[2] > 0.0f ? 1 : 0);
    const auto shared = juce::jmax (1, area.getWidth() - shownBefore * gap);

    juce::Array<juce::Rectangle<int>> result;

    for (int column = 0; column < 3; ++column)
    {
        if (flex[column] <= 0.0f)
        {
            // The zero-width entry keeps the result at four items, so indexing by Column stays
            // right when a column is hidden.
            result.add (area.withWidth (0));
            continue;
        }

        result.add (takeLeft (area, juce::roundToInt (flex[column] / total * (float) shared)));
        takeLeft (area, gap);
    }

    // The preset column takes whatever is left, which also absorbs the rounding of the other
    // three.
    result.add (area);
    return result;
}

// Cuts strips off one shrinking `area`, from the top and then from the bottom, so the order of the
// takes is the layout itself. Moving a step shifts everything after it, and when room runs short
// the later parts of each strip shrink first.
PresetBrowserLayout::PresetBrowserLayout (juce::Rectangle<int> browser, const DialogStyleConfig& style)
{
    body = getDialogBounds (browser, style);
    const auto gap = juce::jmax (0, style.sectionGap);
    const auto margin = juce::jmax (0, style.outerMargin);

    auto area = body;
    header = takeTop (area, style.headerHeight);

    if (style.showCloseButton)
    {
        const auto c = juce::jmin (40, body.getWidth());
        // A slot up to 40 wide at the body's right edge, inset by 8 on each side: normally x is
        // right - 32 and the width 24. In a 50 high header the button is 34 high.
        closeButton = { body.getRight() - c + 8, body.getY() + 8, juce::jmax (0, c - 16), juce::jmax (0, header.getHeight() - 16) };
    }

    takeTop (area, margin);
    takeBottom (area, margin);
    area = area.reduced (juce::jmin (margin, area.getWidth() / 2), 0);
    takeTop (area, style.contentPadding);

    if (style.showSearchBox)
    {
        searchBox = takeTop (area, style.searchHeight);
        takeTop (area, gap);
    }

    // The row is taken even if every button is hidden, so the parts below keep their place.
    auto buttonRow = takeTop (area, style.buttonHeight);
    const bool shown[] = { style.showNewPresetButton, style.showNewCategoryButton, style.showNewFolderButton, style.showClearTagButton };
    const auto numShown = (int) std::count (std::begin (shown), std::end (shown), true);

    if (numShown > 0)
    {
        // Equal shares, but at least 80 even when that does not fit. Four buttons with gap 10 get
        // 100 each in a 430 wide row; in a 200 wide row the first two get 80, the third the last
        // 20 and the fourth nothing.
        const auto each = juce::jmax (80, (buttonRow.getWidth() - (numShown - 1) * gap) / numShown);
        int placed = 0;

        for (int slot = 0; slot < 4; ++slot)
        {
            if (! shown[slot])
                continue;

            // The last shown button takes the rest of the row, including pixels lost in the
            // division, and needs no gap after it.
            const auto last = ++placed == numShown;
            auto cell = last ? buttonRow : takeLeft (buttonRow, each);

            if (! last)
                takeLeft (buttonRow, gap);

            // Two pixels are kept free above and below: a 30 high cell gives a 26 high button.
            buttons[slot] = cell.withTrimmedTop (juce::jmin (2, cell.getHeight())).withHeight (juce::jmax (0, cell.getHeight() - 4));
        }
    }

    takeTop (area, gap);
    // Taken before the metadata area is cut, and with the same left edge and width as the column
    // area, so the labels line up with the lists.
    labelRow = takeTop (area, juce::roundToInt (style.sectionLabelFontSize + 10.0f));

    if (style.showMetadataEditor)
    {
        const auto saveHeight = juce::jmax (style.buttonHeight, 30);
        // The 6 matches the spacer taken before each editor below. With label 20, editors 24, gap
        // 8 and save button 30 this is 20 + 120 + 8 + 30 = 178.
        const auto wanted = style.metadataLabelHeight + 4 * (style.metadataEditorHeight + 6) + gap
                            + (style.showSaveMetadataButton ? saveHeight : 0);
        // Holds back a third of the height, at most 140, for the columns: of 300 pixels the
        // metadata may take 200, of 600 it may take 460. The gap below then comes out of the
        // held-back part.
        const auto keep = juce::jmin (area.getHeight() / 3, 140);
        auto metadata = takeBottom (area, juce::jmin (wanted, area.getHeight() - keep));
        takeBottom (area, gap);
        metadata = metadata.reduced (juce::jmin (2, metadata.getWidth() / 2), 0);

        metadataLabel = takeTop (metadata, style.metadataLabelHeight);

        // When the metadata area is cut short, the lower editors run out first and end with height
        // 0.
        for (auto& editor : metadataEditors)
        {
            takeTop (metadata, 6);
            editor = takeTop (metadata, style.metadataEditorHeight);
        }

        if (style.showSaveMetadataButton)
        {
            takeTop (metadata, gap);
            saveMetadataButton = takeTop (metadata, saveHeight).withWidth (juce::jmin (140, metadata.getWidth()));
        }
    }

    columnArea = area;
    columns = getColumnBounds (columnArea, style);
}

// Paints back to front: overlay, shadow, body, outline, header, texts. Each layer covers part of
// the one before, so the order matters.
void PresetBrowserLayout::paintFrame (juce::Graphics& g, const DialogStyleConfig& style) const
{
    const auto bodyArea = body.toFloat();
    const auto radius = style.cornerRadius;

    g.fillAll (style.overlayColor.withAlpha (juce::jlimit (0.0f, 1.0f, style.overlayOpacity)));

    g.setColour (style.shadowColor.withAlpha (juce::jlimit (0.0f, 1.0f, style.shadowOpacity)));
    g.fillRoundedRectangle (bodyArea.expanded (style.shadowRadius), radius + 2.0f);

    g.setGradientFill (juce::ColourGradient (style.backgroundColorStart, bodyArea.getTopLeft(),
                                             style.backgroundColorEnd, bodyArea.getBottomRight(), false));
    g.fillRoundedRectangle (bodyArea, radius);

    g.setColour (style.borderColor);
    g.drawRoundedRectangle (bodyArea, radius, style.borderThickness);

    const auto headerArea = header.toFloat();
    juce::Path headerShape;
    // Only the top corners are rounded, to follow the body. The shape reaches 10 pixels below the
    // header, while the gradient spans the header's own height.
    headerShape.addRoundedRectangle (headerArea.getX(), headerArea.getY(), headerArea.getWidth(), headerArea.getHeight() + 10.0f,
                                     radius, radius, true, true, false, false);
    g.setGradientFill (juce::ColourGradient (style.headerColorStart, headerArea.getTopLeft(),
                                             style.headerColorEnd, headerArea.getBottomRight(), false));
    g.fillPath (headerShape);

    g.setColour (style.titleTextColor);
    g.setFont (juce::Font (style.titleFontSize, juce::Font::bold));
    g.drawText ("Preset Browser", headerArea, juce::Justification::centred);

    g.setColour (style.textColor.withAlpha (0.6f));
    g.setFont (juce::Font (style.sectionLabelFontSize, juce::Font::bold));

    // Uses the same split as the lists, so a style change moves labels and columns together.
    const auto labelColumns = getColumnBounds (labelRow, style);
    const std::pair<bool, const char*> labels[] = { { style.showCategoryColumn, "CATEGORIES" }, { style.showFolderColumn, "FOLDERS" },
                                                    { style.showTagColumn, "TAGS" }, { true, "PRESETS" } };

    for (int column = 0; column < 4; ++column)
        if (labels[column].first)
            g.drawText (labels[column].second, labelColumns[column].reduced (juce::jmin (5, labelColumns[column].getWidth() / 2), 0),
                        juce::Justification::centredLeft, true);
}
