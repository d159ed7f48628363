// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Expansions/ExpansionCard.h"

#include "Parameters/Expansion.h"

#include <vector>

namespace
{
    // Turns one expansion pack into a clickable card. The constructor reads the pack's texts into
    // rows once, and paint lays those rows out beside the banner, asking the theme for its colours
    // on every call, so a theme change needs only a repaint. Clicks go to the owner by index; the
    // card never selects itself but waits for setSelected.
    struct Row
    {
        juce::String text;
        int height;
        float fontHeight;
        juce::Colour colour;
    };
}

ExpansionCard::ExpansionCard (Expansion* pack, int position) : expansion (pack), index (position)
{
    // Read once: the page builds a new card whenever what a card shows can change.
    if (expansion != nullptr)
    {
        textRows.add (expansion->name);
        textRows.add ("by " + expansion->author + "  |  v" + expansion->version);

        // A pack without a description gets three rows instead of four, and paint tells the two
        // cases apart by that count.
        if (expansion->description.isNotEmpty())
            textRows.add (expansion->description);

        textRows.add (juce::String (expansion->getPresetFiles().size()) + " presets"
                      + (expansion->hasGUISkin() ? "  |  Has GUI Skin" : ""));
    }

    AppTheme::get().addListener (this);
}

ExpansionCard::~ExpansionCard()
{
    // Without this the theme would go on notifying a destroyed card.
    AppTheme::get().removeListener (this);
}

void ExpansionCard::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void ExpansionCard::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick (index);
}

void ExpansionCard::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick (index);
}

void ExpansionCard::paint (juce::Graphics& g)
{
    const auto& theme = AppTheme::get();
    const auto text = theme.getColour (ThemeColour::text);
    const auto surface = theme.getColour (ThemeColour::surface);
    const auto accent = theme.getColour (ThemeColour::accent);

    // The inset leaves room for the border: the selected stroke is 2 wide and centred on the edge,
    // so it reaches 1 pixel outside the frame.
    const auto frame = getLocalBounds().reduced (2).toFloat();
    g.setColour (selected ? accent.withAlpha (0.15f) : surface);
    g.fillRoundedRectangle (frame, 6.0f);
    g.setColour (selected ? accent : surface.brighter (0.1f));
    g.drawRoundedRectangle (frame, 6.0f, selected ? 2.0f : 1.0f);

    // A card without a pack has no rows, and paintBanner reads the pack unchecked, so only the
    // empty frame is drawn.
    if (expansion == nullptr)
        return;

    auto inner = getLocalBounds().reduced (8);
    paintBanner (g, inner.removeFromLeft (juce::jmin (80, inner.getWidth())));
    inner.removeFromLeft (juce::jmin (10, inner.getWidth()));

    const auto& texts = textRows;
    const auto hasDescription = texts.size() == 4;
    std::vector<Row> rows { { texts[0], 22, 16.0f, text }, { texts[1], 18, 12.0f, text.withAlpha (0.6f) } };

    if (hasDescription)
        rows.push_back ({ texts[2], 16, 11.0f, text.withAlpha (0.6f) });

    rows.push_back ({ texts[texts.size() - 1], 16, 11.0f, accent.withAlpha (0.7f) });

    // Four rows take 22 + 18 + 16 + 16 = 72 pixels, so with the margin of 8 above and below, a
    // card must be 88 high to show them whole. On a lower card the last rows shrink, down to
    // nothing.
    for (const auto& row : rows)
    {
        const auto area = inner.removeFromTop (juce::jmin (row.height, inner.getHeight()));
        g.setColour (row.colour);
        g.setFont (juce::Font (row.fontHeight));
        g.drawText (row.text, area, juce::Justification::centredLeft, true);
    }
}

void ExpansionCard::paintBanner (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto& theme = AppTheme::get();

    if (expansion->bannerImage.isValid())
    {
        // Shrinks a large banner in proportion but never enlarges a small one: in a square of 80,
        // a picture of 160 by 80 is drawn at 80 by 40.
        g.drawImage (expansion->bannerImage, area.toFloat(),
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        return;
    }

    g.setColour (theme.getColour (ThemeColour::surface).brighter (0.05f));
    g.fillRoundedRectangle (area.reduced (2).toFloat(), 4.0f);
    g.setColour (theme.getColour (ThemeColour::text).withAlpha (0.3f));
    g.setFont (juce::Font (10.0f));
    g.drawText ("No Image", area, juce::Justification::centred, true);
}
