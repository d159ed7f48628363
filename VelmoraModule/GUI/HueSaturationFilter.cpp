// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/HueSaturationFilter.h"

#include <array>
#include <cmath>

namespace
{
    // Clamps before rounding, so the cast never sees a value outside 0 to 255; 0.25 gives 63.75
    // and so 64.
    juce::uint8 toByte (float v)
    {
        if (v <= 0.0f)
            return 0;

        if (v >= 1.0f)
            return 255;

        return (juce::uint8) juce::roundToInt (v * 255.0f);
    }

    // Left unrounded and unclamped: a t outside 0 to 1 overshoots, and toByte cuts it off.
    float blend (juce::uint8 from, juce::uint8 to, float t)
    {
        return (float) from / 255.0f * (1.0f - t) + (float) to / 255.0f * t;
    }
}

juce::Colour interpolateColours (juce::Colour from, juce::Colour to, float t)
{
    return juce::Colour (toByte (blend (from.getRed(), to.getRed(), t)),
                         toByte (blend (from.getGreen(), to.getGreen(), t)),
                         toByte (blend (from.getBlue(), to.getBlue(), t)),
                         toByte (blend (from.getAlpha(), to.getAlpha(), t)));
}

void applyHueSaturationToImage (juce::Image& image, float hue, float saturation, float lightness)
{
    if (! image.isValid())
        return;

    const juce::Colour black (0xff000000), white (0xffffffff), grey (0xff808080);
    const auto hueColour = juce::Colour::fromHSV (hue / 100.0f, 1.0f, 1.0f, 1.0f);
    // Hue 0 is red, so at saturation 50 the tint's green and blue are halfway from 128 to 0, which
    // is 64.
    const auto tint = interpolateColours (grey, hueColour, saturation / 100.0f);
    const auto L = lightness / 100.0f;

    // The colour depends on the brightness alone: one entry per 8-bit brightness.
    std::array<juce::Colour, 256> ramp;

    for (int level = 0; level < 256; ++level)
    {
        const auto b = (float) level / 255.0f;

        if (L >= 1.0f)
        {
            ramp[(size_t) level] = white;
            continue;
        }

        if (L <= -1.0f)
        {
            ramp[(size_t) level] = black;
            continue;
        }

        // Runs from -1 (black) through 0 (tint) to 1 (white). With L = 0 both forms are 2b - 1.
        // With L = 0.5, b = 0 gives 0, so black is lifted to the tint; with L = -0.5, b = 1 gives
        // 0, so white drops to the tint.
        const auto t = L >= 0.0f ? (1.0f - L) * 2.0f * (b - 1.0f) + 1.0f
                                 : (L + 1.0f) * 2.0f * b - 1.0f;

        // Adding 1 turns the range -1 to 0 into a blend position from 0 to 1.
        if (t < 0.0f)
            ramp[(size_t) level] = interpolateColours (black, tint, t + 1.0f);
        else if (t > 0.0f)
            ramp[(size_t) level] = interpolateColours (tint, white, t);
        else
            ramp[(size_t) level] = tint;
    }

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int x = 0; x < data.width; ++x)
    {
        for (int y = 0; y < data.height; ++y)
        {
            const auto pixel = data.getPixelColour (x, y);
            // The largest channel is a byte, so it always indexes inside the 256 entries.
            const auto level = juce::jmax (pixel.getRed(), pixel.getGreen(), pixel.getBlue());
            // The ramp's entries are opaque, so the pixel's own alpha has to be put back.
            data.setPixelColour (x, y, ramp[(size_t) level].withAlpha (pixel.getAlpha()));
        }
    }
}
