// SPDX-License-Identifier: GPL-3.0-or-later
// The face's colourise filter: a ramp black -> tint -> white by brightness, alpha kept.
#include "GUI/HueSaturationFilter.h"

#include <gtest/gtest.h>

namespace HueSaturationFilterTests
{
namespace
{
    ::testing::AssertionResult within (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        const auto off = [&] (int a, int b) { return std::abs (a - b) > tolerance; };

        if (off (actual.getRed(), expected.getRed()) || off (actual.getGreen(), expected.getGreen())
            || off (actual.getBlue(), expected.getBlue()) || off (actual.getAlpha(), expected.getAlpha()))
            return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);

        return ::testing::AssertionSuccess();
    }
}

TEST (HueSaturationFilter, MapsEachPixelsBrightnessOntoTheRamp)
{
    struct Case
    {
        const char* label;
        float hue, saturation, lightness;
        juce::Colour pixel, expected;
    };

    const Case cases[] = {
        { "half brightness takes the pure hue",   0.0f, 100.0f,    0.0f, juce::Colour (0xff7f7f7f), juce::Colour (0xffff0000) },
        { "a coloured pixel counts its brightest", 0.0f, 100.0f,   0.0f, juce::Colour (0xff10107f), juce::Colour (0xffff0000) },
        { "white stays white",                     0.0f, 100.0f,    0.0f, juce::Colour (0xffffffff), juce::Colour (0xffffffff) },
        { "black stays black",                     0.0f, 100.0f,    0.0f, juce::Colour (0xff000000), juce::Colour (0xff000000) },
        { "a third round the wheel is green",     33.333f, 100.0f,  0.0f, juce::Colour (0xff7f7f7f), juce::Colour (0xff00ff00) },
        { "no saturation: mid grey",               50.0f,   0.0f,   0.0f, juce::Colour (0xff7f7f7f), juce::Colour (0xff808080) },
        { "half saturation blends from grey",       0.0f,  50.0f,   0.0f, juce::Colour (0xff7f7f7f), juce::Colour (0xffc04040) },
        { "lightness 100: white, alpha kept",       0.0f, 100.0f, 100.0f, juce::Colour (0x80336699), juce::Colour (0x80ffffff) },
        { "lightness -100: black",                  0.0f, 100.0f, -100.0f, juce::Colour (0xff336699), juce::Colour (0xff000000) },
        { "lightness 50 lifts black to the tint",   0.0f, 100.0f,  50.0f, juce::Colour (0xff000000), juce::Colour (0xffff0000) },
        { "transparent stays transparent",          0.0f, 100.0f,   0.0f, juce::Colour (0x00000000), juce::Colour (0x00000000) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::Image image (juce::Image::ARGB, 3, 2, true);
        image.clear (image.getBounds(), c.pixel);
        applyHueSaturationToImage (image, c.hue, c.saturation, c.lightness);

        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y)
                EXPECT_TRUE (within (image.getPixelAt (x, y), c.expected, 2)) << x << "," << y;
    }
}

TEST (HueSaturationFilter, InterpolatesChannelsAndClampsToEightBits)
{
    const juce::Colour black (0xff000000), white (0xffffffff);

    EXPECT_EQ (interpolateColours (black, white, 0.0f), black);
    EXPECT_EQ (interpolateColours (black, white, 1.0f), white);
    EXPECT_EQ (interpolateColours (black, white, 0.5f), juce::Colour (0xff808080));    // 127.5 rounds up
    EXPECT_EQ (interpolateColours (black, white, 1.5f), white);
    EXPECT_EQ (interpolateColours (black, white, -0.5f), black);
    EXPECT_EQ (interpolateColours (juce::Colour (0x00ff0000), juce::Colour (0xff0000ff), 0.25f), juce::Colour (0x40bf0040));
}
}
