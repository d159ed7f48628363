// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Page 7: a static storefront (search bar, category sidebar, featured banner and a grid of
    twelve product cards). It reads no file and contacts no service; its controls change only
    their own look. Message thread. */
class Marketplace final : public juce::Component
{
public:
    class SearchBar final : public juce::Component
    {
    public:
        SearchBar();
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::TextEditor searchField;
        juce::TextButton filtersButton { "Filters" };
        juce::ComboBox sortChoice;
    };

    class CategorySidebar final : public juce::Component
    {
    public:
        CategorySidebar();
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Label titleLabel;
        // Owned here and kept in the order of the constructor's list, which is also their order
        // from top to bottom.
        juce::OwnedArray<juce::TextButton> buttons;
    };

    class FeaturedBanner final : public juce::Component
    {
    public:
        FeaturedBanner();
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Label titleLabel, subtitleLabel;
        juce::TextButton exploreButton { "Explore" };
    };

    // Only the two buttons are child components; paint draws the texts straight from the const
    // members, so a card shows one product for its whole life.
    class ProductCard final : public juce::Component
    {
    public:
        ProductCard (const juce::String& name, const juce::String& vendor, const juce::String& price, juce::Colour colour);
        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        /** The rating as drawn: filled and empty stars, a space and one decimal ("★★★★☆ 4.5"). */
        juce::String getRatingText() const;

        const juce::String name, vendor, price;
        const juce::Colour colour;
        juce::TextButton getButton { "Get" }, previewButton { "Preview" };
        // Written by mouseEnter and mouseExit, which also repaint; paint reads it to pick the
        // lighter background and outline.
        bool hovered = false;
        // The constructor does not take a rating, so a new card starts with this one.
        float rating = 4.5f;
    };

    // The owner decides the width and the grid derives the height from it, enlarging itself inside
    // resized when the cards need more room.
    class ProductGrid final : public juce::Component
    {
    public:
        // Each pitch is the card's size plus the margin (220 + 16 = 236, 280 + 16 = 296), so a
        // change to a card's size or the margin has to be carried into the pitches.
        static constexpr int cardWidth = 220, cardHeight = 280, columnPitch = 236, rowPitch = 296, margin = 16;

        ProductGrid();
        void addProduct (const juce::String& name, const juce::String& vendor, const juce::String& price, juce::Colour colour);
        void paint (juce::Graphics&) override;
        void resized() override;

        // At least 1 at any width, because resized divides by it.
        int getNumColumns() const noexcept;

        // Owns the cards; their index alone decides their place, row by row from the left.
        juce::OwnedArray<ProductCard> cards;
    };

    Marketplace();

    void paint (juce::Graphics&) override;
    void resized() override;

    SearchBar searchBar;
    CategorySidebar categorySidebar;
    FeaturedBanner featuredBanner;
    ProductGrid productGrid;
    // Shows productGrid without owning it, and is destroyed before it because it is declared after
    // it.
    juce::Viewport gridViewport;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Marketplace)
};
