// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Marketplace/Marketplace.h"

namespace
{
    /** A font that has the star and note signs (the program's own typeface lacks them). */
    juce::Font symbolFont (float height)
    {
        // A function-local static, so the installed fonts are listed only on the first call and
        // later paints reuse the name found.
        static const juce::String family = []
        {
            const auto installed = juce::Font::findAllTypefaceNames();

            // The order is the preference: the first name that is installed wins.
            for (const auto* candidate : { "Segoe UI Symbol", "DejaVu Sans" })
                if (installed.contains (candidate))
                    return juce::String (candidate);

            return juce::String();
        }();

        // With neither font installed the default typeface is used at the same height, so callers
        // get a font either way.
        return family.isEmpty() ? juce::Font (height) : juce::Font (family, height, juce::Font::plain);
    }
}

// Only fills the list. The cards have no bounds until resized runs, which Marketplace::resized
// sees to.
Marketplace::ProductGrid::ProductGrid()
{
    addProduct ("Moonvale", "Thornquill", "$49.99", juce::Colour (0xff800080));
    addProduct ("Neon Pulse Kit", "Tonewright", "$29.99", juce::Colour (0xff00ffff));
    addProduct ("Amber Keys", "Oldgrove", "$39.99", juce::Colour (0xffffa500));
    addProduct ("Festival Staples", "Peakhaus", "$59.99", juce::Colour (0xffff0000));
    addProduct ("Dusty Loops", "Slowtide", "$19.99", juce::Colour (0xffffc0cb));
    addProduct ("Symphonic Set", "Reelsmith", "$99.99", juce::Colour (0xffffd700));
    // The price is plain text that is drawn as given and never parsed, so a word does as well as
    // an amount.
    addProduct ("Boom Engine", "Lowfold", "FREE", juce::Colour (0xff00ff00));
    addProduct ("Voice Tools", "Throatworks", "$24.99", juce::Colour (0xff0000ff));
    addProduct ("Drone Fields", "Hazeline", "$34.99", juce::Colour (0xff008080));
    addProduct ("Hi-Hat Vault", "Curbside", "$44.99", juce::Colour (0xffdc143c));
    addProduct ("Late Club Set", "Velour", "$54.99", juce::Colour (0xff8b4513));
    addProduct ("Trailer Hits", "Grandscale", "$79.99", juce::Colour (0xff2f4f4f));
}

// The array takes ownership and returns the pointer, which then becomes a visible child. Nothing
// is laid out here, so a card added later needs a call to resized before it has a place.
void Marketplace::ProductGrid::addProduct (const juce::String& name, const juce::String& vendor, const juce::String& price,
                                           juce::Colour colour)
{
    addAndMakeVisible (cards.add (new ProductCard (name, vendor, price, colour)));
}

int Marketplace::ProductGrid::getNumColumns() const noexcept
{
    // The left margin is taken off first, as each pitch already holds the gap right of its card. A
    // width of 1280 gives 1264 / 236 = 5 columns; a width of 100 gives 0, raised to 1.
    return juce::jmax (1, (getWidth() - margin) / columnPitch);
}

void Marketplace::ProductGrid::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
}

void Marketplace::ProductGrid::resized()
{
    const auto columns = getNumColumns();
    // Rounds up so that a partly filled last row counts: 12 cards in 5 columns give 16 / 5 = 3
    // rows, and so a height of 3 * 296 + 16 = 904.
    const auto rows = (cards.size() + columns - 1) / columns;
    const auto neededHeight = rows * rowPitch + margin;

    // The nested call finds the same width and a sufficient height, so it goes on to place the
    // cards and the recursion ends after one step. The return keeps this outer call from placing
    // them again.
    if (getHeight() < neededHeight)
    {
        setSize (getWidth(), neededHeight);   // calls back into resized
        return;
    }

    // The remainder picks the column and the quotient the row: with 5 columns, card 7 goes to
    // column 2 of row 1, at x 488 and y 312.
    for (int k = 0; k < cards.size(); ++k)
        cards[k]->setBounds (margin + (k % columns) * columnPitch, margin + (k / columns) * rowPitch, cardWidth, cardHeight);
}

//==============================================================================
Marketplace::ProductCard::ProductCard (const juce::String& n, const juce::String& v, const juce::String& p, juce::Colour c)
    : name (n), vendor (v), price (p), colour (c)
{
    getButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a7bd5));
    previewButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a3a3a));
    addAndMakeVisible (getButton);
    addAndMakeVisible (previewButton);
}

juce::String Marketplace::ProductCard::getRatingText() const
{
    // The cast drops the fraction, so 4.5 fills four stars; the limit keeps the count within the
    // five drawn, while the number after them shows the rating itself.
    const auto filled = juce::jlimit (0, 5, (int) rating);
    juce::String stars;

    // The stars are written as UTF-8 bytes and need the CharPointer_UTF8 wrapper, because a String
    // made from a plain char pointer expects ASCII.
    for (int i = 0; i < 5; ++i)
        stars += i < filled ? juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85")) : juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x86"));

    return stars + " " + juce::String (rating, 1);
}

void Marketplace::ProductCard::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colour (hovered ? 0xff2a2a2a : 0xff222222));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    // A card lower than 120 pixels gives its whole height to the artwork.
    const auto artHeight = juce::jmin (h, 120.0f);
    g.setGradientFill (juce::ColourGradient (colour, w / 2.0f, 0.0f, colour.darker (0.5f), w / 2.0f, artHeight, false));
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, artHeight - 4.0f, 6.0f);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.setFont (symbolFont (40.0f));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaa")), juce::Rectangle<float> (0.0f, 0.0f, w, artHeight),
                juce::Justification::centred, false);

    auto y = artHeight + 8.0f;
    // Captures y by reference and moves it down by each row's height, so the order of the calls is
    // the order on the card. Under artwork 120 high the rows start at 128, 150, 168 and 186, and
    // the last ends at 210.
    const auto row = [&] (const juce::String& text, juce::Colour textColour, juce::Font font, float height)
    {
        g.setColour (textColour);
        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> (10.0f, y, w - 20.0f, height), juce::Justification::centredLeft, true);
        y += height;
    };

    row (name, juce::Colours::white, juce::Font (14.0f, juce::Font::bold), 22.0f);
    row ("by " + vendor, juce::Colour (0xffcccccc), juce::Font (12.0f), 18.0f);
    // The stars need the symbol font, unlike the other rows.
    row (getRatingText(), juce::Colour (0xffffd700), symbolFont (12.0f), 18.0f);
    row (price, juce::Colour (0xff90ee90), juce::Font (16.0f, juce::Font::bold), 24.0f);

    // Drawn last so that the outline lies over the background and artwork; the inset of one pixel
    // keeps the stroke inside the bounds.
    g.setColour (juce::Colour (hovered ? 0xff4a4a4a : 0xff333333));
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 8.0f, 1.0f);
}

void Marketplace::ProductCard::resized()
{
    auto inner = getLocalBounds().reduced (10);
    // The top 200 pixels of the inner area are reserved for artwork and text, and the buttons get
    // at most 32 of what remains. A card 280 high has 260 inside, so they take the full 32, from y
    // 238; with 200 or less inside they get no height.
    auto buttons = inner.removeFromBottom (juce::jmin (32, inner.getHeight() - juce::jmin (200, inner.getHeight())));
    // Removing the left half also shrinks the rectangle, which leaves the right half for the
    // preview button.
    getButton.setBounds (buttons.removeFromLeft (buttons.getWidth() / 2).reduced (2));
    previewButton.setBounds (buttons.reduced (2));
}

void Marketplace::ProductCard::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Marketplace::ProductCard::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}
