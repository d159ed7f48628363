// SPDX-License-Identifier: GPL-3.0-or-later
// Faces for the plug-in face tests: the default face with generated stand-ins for its images,
// and small images of known size.
#pragma once

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::Testing
{
    /** An opaque image of one colour, with a darker frame so its extent shows. */
    inline juce::Image makeSolidImage (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (colour);
        g.setColour (colour.darker (0.6f));
        g.drawRect (0, 0, width, height, juce::jmax (1, juce::jmin (width, height) / 10));
        return image;
    }

    /** A knob strip of `frames` square frames `size` wide, each a disc with a pointer. */
    inline juce::Image makeKnobStrip (int size, int frames)
    {
        juce::Image strip (juce::Image::ARGB, size, size * frames, true);
        juce::Graphics g (strip);

        for (int f = 0; f < frames; ++f)
        {
            const auto area = juce::Rectangle<float> (0.0f, (float) (f * size), (float) size, (float) size).reduced (2.0f);
            g.setColour (juce::Colour (0xff202830));
            g.fillEllipse (area);
            const auto angle = juce::MathConstants<float>::pi * (1.25f + 1.5f * (float) f / (float) juce::jmax (1, frames - 1));
            const auto centre = area.getCentre();
            g.setColour (juce::Colours::orange);
            g.drawLine ({ centre, centre.getPointOnCircumference (area.getWidth() * 0.4f, angle) }, 3.0f);
        }

        return strip;
    }

    inline juce::String pngBase64 (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock().toBase64Encoding();
    }

    /** Puts an image into the face's IMAGES under `name`, replacing one of that name. */
    inline void embedImage (juce::ValueTree gui, const juce::String& name, const juce::Image& image, double scale = 1.0)
    {
        auto images = gui.getChildWithName (IDs::IMAGES);

        if (! images.isValid())
        {
            images = createImagesState();
            gui.appendChild (images, nullptr);
        }

        images.removeChild (images.getChildWithName (name), nullptr);
        juce::ValueTree child { juce::Identifier (name) };
        child.setProperty (IDs::imageData, pngBase64 (image), nullptr);
        child.setProperty (IDs::imageScale, scale, nullptr);
        images.appendChild (child, nullptr);
    }

    /** The default face with every image it names generated and carried in its tree, so the
        plug-in needs no assets folder. */
    inline juce::ValueTree makeDefaultFaceProject()
    {
        auto project = createGreenDefaultAppState();
        auto gui = project.getChildWithName (IDs::GUI);

        embedImage (gui, "default_knob", makeKnobStrip (64, 32));
        embedImage (gui, "default_vertfader", makeSolidImage (36, 40, juce::Colour (0xffd0d0d0)));

        // Drum pads: left half at rest, right half lit.
        juce::Image pad (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (pad);
            g.setColour (juce::Colour (0xff404040));
            g.fillRoundedRectangle (4.0f, 4.0f, 92.0f, 92.0f, 8.0f);
            g.setColour (juce::Colour (0xffe0e0e0));
            g.fillRoundedRectangle (104.0f, 4.0f, 92.0f, 92.0f, 8.0f);
        }
        embedImage (gui, "default_drumpad_bw", pad);

        embedImage (gui, "regular_01", makeSolidImage (94, 588, juce::Colour (0xff303a40)));
        embedImage (gui, "regular_10", makeSolidImage (94, 600, juce::Colour (0xff303a40)));
        embedImage (gui, "mixer_metter", makeSolidImage (30, 157, juce::Colour (0xff1a1a1a)));
        embedImage (gui, "Eph_metal_dark", makeSolidImage (60, 60, juce::Colour (0xff606060)));
        return project;
    }
}
