// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/NamedImage.h"

#include <gtest/gtest.h>

namespace NamedImageTests
{
namespace
{
    juce::Image makeImage (juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 4, 3, false);
        image.clear (image.getBounds(), colour);
        return image;
    }
}

TEST (NamedImage, KeepsNameScaleAndImage)
{
    const NamedImage entry ("knob_strip", makeImage (juce::Colours::red), 0.5f);

    EXPECT_EQ (entry.getName(), "knob_strip");
    EXPECT_FLOAT_EQ (entry.getScale(), 0.5f);
    ASSERT_TRUE (entry.hasImage());
    EXPECT_EQ (entry.getImage().getWidth(), 4);
    EXPECT_EQ (entry.getImage().getPixelAt (1, 1), juce::Colours::red);
}

TEST (NamedImage, AnUndecodedImageReadsAsAnEmptyImage)
{
    const NamedImage entry ("broken", juce::Image(), 1.0f);

    EXPECT_FALSE (entry.hasImage());
    EXPECT_FALSE (entry.getImage().isValid());
    EXPECT_FLOAT_EQ (entry.getScale(), 1.0f);

    const NamedImage copy (entry);
    EXPECT_FALSE (copy.getImage().isValid());
}

TEST (NamedImage, NeverSharesPixelsWithTheCallerOrWithCopies)
{
    auto callerImage = makeImage (juce::Colours::red);
    NamedImage entry ("a", callerImage);

    callerImage.setPixelAt (0, 0, juce::Colours::blue);
    EXPECT_EQ (entry.getImage().getPixelAt (0, 0), juce::Colours::red);

    NamedImage copy (entry);
    juce::Image shownByControl = copy.getImage();
    shownByControl.setPixelAt (1, 0, juce::Colours::green);     // shares with `copy` only
    EXPECT_EQ (entry.getImage().getPixelAt (1, 0), juce::Colours::red);

    NamedImage assigned ("b", juce::Image());
    assigned = entry;
    EXPECT_EQ (assigned.getName(), "a");
    ASSERT_TRUE (assigned.hasImage());
    EXPECT_NE (assigned.getImage().getPixelData(), entry.getImage().getPixelData());
}
}
