// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VLookAndFeel.h"

#include <gtest/gtest.h>

namespace VLookAndFeelTests
{
namespace
{
    // The image starts fully transparent, so a pixel the drawing leaves out keeps alpha 0, which
    // the corner test depends on. The button rectangle is passed as zeros, so the chevron has to
    // be placed from the box's width and height.
    juce::Image drawBox (juce::ComboBox& box, VLookAndFeel& lookAndFeel)
    {
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, box.getWidth(), box.getHeight(), false, 0, 0, 0, 0, box);
        return image;
    }

    void setColours (juce::ComboBox& box)
    {
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::blue);
        box.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);
        box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    }
}

TEST (VLookAndFeel, ChevronSitsTenPixelsFromTheRightEdge)
{
    const auto arrow = VLookAndFeel::createArrowPath (120, 24);
    juce::Path::Iterator it (arrow);

    std::vector<juce::Point<float>> points;
    // Start and line elements both carry their point in x1 and y1. An open chevron gives one start
    // and two lines, hence three points.
    while (it.next())
        points.emplace_back (it.x1, it.y1);

    // An assertion that stops the test, because the lines below index the points and would read
    // past the end if there were fewer.
    ASSERT_EQ (points.size(), 3u);
    EXPECT_EQ (points[0], juce::Point<float> (93.0f, 10.0f));
    EXPECT_EQ (points[1], juce::Point<float> (100.0f, 15.0f));
    EXPECT_EQ (points[2], juce::Point<float> (107.0f, 10.0f));

    VLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setSize (120, 24);
    setColours (box);
    const auto image = drawBox (box, lookAndFeel);

    // Row 14 lies just inside the tip at (100, 15). The stroke is smoothed at its edges, so
    // brightness is compared with a threshold and not with exact white.
    EXPECT_GT (image.getPixelAt (100, 14).getBrightness(), 0.8f);     // the chevron
    EXPECT_EQ (image.getPixelAt (60, 12), juce::Colours::blue);         // the fill
    EXPECT_GT (image.getPixelAt (60, 0).getRed(), 200);                 // the outline
}

TEST (VLookAndFeel, CornersAreSquareOnlyInPropertyRows)
{
    VLookAndFeel lookAndFeel;
    juce::ComboBox free;
    free.setSize (120, 24);
    setColours (free);
    // A rounded corner covers pixel (0, 0) only partly or not at all, so its alpha stays below
    // 255.
    EXPECT_LT (drawBox (free, lookAndFeel).getPixelAt (0, 0).getAlpha(), 255);

    juce::Value value;
    juce::ChoicePropertyComponent row (value, "Row", { "a", "b" }, { 1, 2 });
    juce::ComboBox inRow;
    // The parent is the only difference from the free box: size and colours are the same, so the
    // square corner must come from sitting inside a property component.
    row.addAndMakeVisible (inRow);
    inRow.setSize (120, 24);
    setColours (inRow);
    EXPECT_EQ (drawBox (inRow, lookAndFeel).getPixelAt (0, 0).getAlpha(), 255);
}

TEST (VLookAndFeel, TypefaceNameDefaultsToArialAndIsResolvedByTheRegistry)
{
    VLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getComboBoxTypefaceName(), "Arial");

    juce::ComboBox box;
    box.setSize (120, 24);
    const auto font = lookAndFeel.getComboBoxFont (box);
    // The height must match the stock look and feel, so choosing a typeface leaves the text size
    // alone.
    EXPECT_FLOAT_EQ (font.getHeight(), juce::LookAndFeel_V4().getComboBoxFont (box).getHeight());

    // An empty name is kept as given and not replaced by the default, and a font with a real
    // height must still come back.
    lookAndFeel.setComboBoxTypefaceName ({});
    EXPECT_TRUE (lookAndFeel.getComboBoxTypefaceName().isEmpty());
    EXPECT_GT (lookAndFeel.getComboBoxFont (box).getHeight(), 0.0f);
}
}
