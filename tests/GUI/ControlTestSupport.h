// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Helpers for the control tests: rendering a component into an image without a window,
    synthesised mouse events, and test images whose parts are told apart by colour. */
namespace ControlTest
{
    inline juce::Image render (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::Point<float> downPosition, bool dragged = false,
                                        juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                        juce::Time when = juce::Time::getCurrentTime())
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, when, downPosition, when, 1, dragged);
    }

    inline juce::MouseEvent press (juce::Component& component, juce::Point<float> position)
    {
        return mouseEvent (component, position, position);
    }

    inline juce::MouseEvent release (juce::Component& component, juce::Point<float> position)
    {
        return mouseEvent (component, position, position, false, juce::ModifierKeys());
    }

    /** Distinct, fully saturated colours for frames or parts 0 to count - 1. */
    inline juce::Colour partColour (int index, int count)
    {
        return juce::Colour::fromHSV ((float) index / (float) count, 1.0f, 1.0f, 1.0f);
    }

    /** A strip `width` wide of `frames` frames of `frameHeight` rows, frame k in partColour(k),
        plus `extraRows` black rows at the bottom. */
    inline juce::Image makeStrip (int width, int frameHeight, int frames, int extraRows = 0)
    {
        juce::Image strip (juce::Image::ARGB, width, frameHeight * frames + extraRows, true);
        juce::Graphics g (strip);
        g.fillAll (juce::Colours::black);

        for (int k = 0; k < frames; ++k)
        {
            g.setColour (partColour (k, frames));
            g.fillRect (0, k * frameHeight, width, frameHeight);
        }

        return strip;
    }

    inline juce::Image makeSolid (int width, int height, juce::Colour colour,
                                  juce::Image::PixelFormat format = juce::Image::ARGB)
    {
        juce::Image image (format, width, height, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    /** True when two colours differ by at most `tolerance` in each channel. */
    inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
            && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
    }
}
