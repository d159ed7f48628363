// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

/** How the image controls of the face (knob, fader, button, meters, MIDI lamp, drum pad) turn
    the images they are given into the images they draw.

    A node's `opacity` is read as a number, a missing property as 0: such a control's images
    become fully transparent (the element builders always write `opacity`). Opacity is passed
    on as an optional: a control built without any opacity shows its images unchanged.

    Pure functions; message thread, like the images' owners.
*/
namespace ControlImages
{
    /** The node's `opacity` as a number; 0 when the node lacks the property. */
    std::optional<float> readOpacity (const juce::ValueTree& node);

    /** True when `opacity` changes an image: present, a number, and below 1. */
    bool isTranslucent (std::optional<float> opacity) noexcept;

    /** The image as a control shows it at `opacity`.

        Unless isTranslucent(opacity), and for images without an alpha channel (they stay
        opaque), the result shares the source's pixels. Otherwise it is a fresh copy whose
        alphas are multiplied by the opacity (a negative opacity counts as 0); the source is
        never changed. */
    juce::Image withOpacity (const juce::Image& source, std::optional<float> opacity);
}
