// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/ControlImages.h"
#include "Parameters/Identifiers.h"

#include "GUI/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace ControlImagesTests
{
// An absent property comes back as a present 0.0, not as an empty optional. The difference matters
// downstream: withOpacity makes an ARGB image fully transparent for 0.0 but leaves it alone for an
// empty optional.
TEST (ControlImages, AMissingOpacityPropertyReadsAsZero)
{
    juce::ValueTree node ("KNOB");
    EXPECT_EQ (ControlImages::readOpacity (node), std::optional<float> (0.0f));

    node.setProperty (IDs::opacity, "0.25", nullptr);     // as read back from a file
    ASSERT_TRUE (ControlImages::readOpacity (node).has_value());
    EXPECT_FLOAT_EQ (*ControlImages::readOpacity (node), 0.25f);

    // An integer 0 that was stored reads the same as a property that was never set, so a caller
    // can't tell the two apart from the result.
    node.setProperty (IDs::opacity, 0, nullptr);
    EXPECT_FLOAT_EQ (*ControlImages::readOpacity (node), 0.0f);
}

TEST (ControlImages, OpacityScalesAlphaOfImagesThatHaveOne)
{
    struct Case
    {
        const char* label;
        std::optional<float> opacity;
        juce::Image::PixelFormat format;
        int expectedAlpha;
        bool sharesPixels;
    };

    // For "half", 255 * 0.5 is 127.5, so 128 is expected and the check below allows 1 either way
    // for rounding.
    const Case cases[] = {
        { "no opacity given changes nothing", std::nullopt, juce::Image::ARGB, 255, true },
        { "one changes nothing", 1.0f, juce::Image::ARGB, 255, true },
        { "above one changes nothing", 1.5f, juce::Image::ARGB, 255, true },
        { "half", 0.5f, juce::Image::ARGB, 128, false },
        { "zero", 0.0f, juce::Image::ARGB, 0, false },
        { "negative counts as zero", -2.0f, juce::Image::ARGB, 0, false },
        { "not a number changes nothing", std::nanf (""), juce::Image::ARGB, 255, true },
        { "an image without alpha stays opaque", 0.5f, juce::Image::RGB, 255, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto source = ControlTest::makeSolid (4, 4, juce::Colours::red, c.format);
        const auto shown = ControlImages::withOpacity (source, c.opacity);

        EXPECT_NEAR (shown.getPixelAt (2, 2).getAlpha(), c.expectedAlpha, 1);
        // juce::Image is a handle to shared pixel data, so equal pointers mean that no copy was
        // made. A copy is expected just where the alpha really changes.
        EXPECT_EQ (shown.getPixelData() == source.getPixelData(), c.sharesPixels);
        EXPECT_EQ (source.getPixelAt (2, 2).getAlpha(), 255);     // the source is never changed
    }
}
}
