// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The face's colourise filter, shared by the plug-in face (its background and static images)
    and the designer (its picture of the face and its static images), so both show the same
    colours. Pure functions on the caller's image; any thread that owns the image.
*/

/** `from` blended towards `to` by `t`, channel by channel (red, green, blue and alpha taken as
    0..1): v = from x (1 - t) + to x t, then 0 when v <= 0, 255 when v >= 1, else the nearest
    integer to v x 255. */
juce::Colour interpolateColours (juce::Colour from, juce::Colour to, float t);

/** Colourises `image` in place, keeping each pixel's alpha: a pixel's brightness (its largest
    colour channel) is mapped onto a ramp black -> tint -> white. The tint is the hue (0 to 100,
    a fraction of the colour wheel) at full brightness, blended from mid grey (128) by the
    saturation (0 to 100). The lightness (-100 to 100) shifts the ramp: 100 gives white, -100
    black, 0 keeps black black, takes the tint at half brightness and keeps white white. */
void applyHueSaturationToImage (juce::Image& image, float hue, float saturation, float lightness);
