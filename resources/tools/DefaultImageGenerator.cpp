// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the default images of the plug-in face: the files the element builders name
// (default_knob, default_vertfader, the button, meter, VU meter, drum pad, static and
// background images) and the images of the default face (side panels, fader slots, knob
// plates). They are drawn here, by the project, and kept as PNG files in resources/Assets.
//
//   velmora_image_generator <folder>           writes every image into <folder>
//   velmora_image_generator --check <folder>   compares the pixels of the files in <folder> with
//                                              what the generator draws now (exit 1 on a mismatch)
//
// Everything is drawn with the framework's software renderer from fixed numbers, so the same
// build draws the same pixels every time. No text is drawn (fonts differ between machines).
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
    using juce::Colour;
    using juce::Graphics;
    using juce::Image;
    using juce::Rectangle;

    constexpr float pi = juce::MathConstants<float>::pi;

    const Colour body (0xff2b2f33), bodyEdge (0xff15181a), rim (0xff474d52), accent (0xffff9500), accentDim (0xff5a3a12),
                 pointer (0xfff2f2f2), track (0xff1d2023);

    Image blank (int w, int h)
    {
        return Image (Image::ARGB, w, h, true, juce::SoftwareImageType());
    }

    /** A rotary knob seen from the front: a plate, an arc showing the value and a pointer.
        The sweep runs from the lower left (value 0) clockwise to the lower right (value 1),
        as the framework's rotary sliders do. */
    void drawKnobFrame (Graphics& g, Rectangle<float> area, float value)
    {
        const auto centre = area.getCentre();
        const auto radius = area.getWidth() * 0.5f;
        const auto start = pi * 1.25f, end = pi * 2.75f;
        const auto angle = start + value * (end - start);

        juce::Path background, lit;
        background.addCentredArc (centre.x, centre.y, radius * 0.86f, radius * 0.86f, 0.0f, start, end, true);
        lit.addCentredArc (centre.x, centre.y, radius * 0.86f, radius * 0.86f, 0.0f, start, angle, true);
        const juce::PathStrokeType stroke (radius * 0.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (track);
        g.strokePath (background, stroke);
        g.setColour (accent);
        g.strokePath (lit, stroke);

        const auto plate = area.withSizeKeepingCentre (radius * 1.36f, radius * 1.36f);
        g.setColour (bodyEdge);
        g.fillEllipse (plate.expanded (radius * 0.03f));
        g.setColour (rim);
        g.fillEllipse (plate);
        g.setColour (body);
        g.fillEllipse (plate.reduced (radius * 0.06f));

        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        const auto inner = centre + direction * (radius * 0.22f);
        const auto outer = centre + direction * (radius * 0.6f);
        g.setColour (pointer);
        g.drawLine ({ inner, outer }, radius * 0.07f);
    }

    Image knobStrip (int frameSize, int frames)
    {
        auto image = blank (frameSize, frameSize * frames);
        Graphics g (image);

        for (int i = 0; i < frames; ++i)
            drawKnobFrame (g, Rectangle<float> (0.0f, (float) (i * frameSize), (float) frameSize, (float) frameSize).reduced (frameSize * 0.04f),
                           (float) i / (float) (frames - 1));

        return image;
    }

    /** The cap of a vertical fader: a grip with a centre line. */
    Image faderCap()
    {
        auto image = blank (64, 72);
        Graphics g (image);
        const auto cap = Rectangle<float> (2.0f, 4.0f, 60.0f, 64.0f);
        g.setColour (bodyEdge);
        g.fillRoundedRectangle (cap.expanded (1.5f), 7.0f);
        g.setColour (rim);
        g.fillRoundedRectangle (cap, 6.0f);
        g.setColour (body);
        g.fillRoundedRectangle (cap.reduced (4.0f), 4.0f);

        for (int i = -2; i <= 2; ++i)
        {
            if (i == 0)
                continue;

            g.setColour (bodyEdge);
            g.fillRect (Rectangle<float> (12.0f, 35.0f + (float) i * 9.0f, 40.0f, 2.0f));
        }

        g.setColour (accent);
        g.fillRect (Rectangle<float> (8.0f, 34.0f, 48.0f, 4.0f));
        return image;
    }

    /** A square push button, lit or dark. */
    Image button (bool on)
    {
        auto image = blank (256, 256);
        Graphics g (image);
        const auto face = Rectangle<float> (12.0f, 12.0f, 232.0f, 232.0f);
        g.setColour (bodyEdge);
        g.fillRoundedRectangle (face.expanded (4.0f), 30.0f);
        g.setColour (rim);
        g.fillRoundedRectangle (face, 28.0f);
        g.setColour (on ? Colour (0xff3a2a16) : body);
        g.fillRoundedRectangle (face.reduced (14.0f), 20.0f);

        const auto lamp = Rectangle<float> (88.0f, 88.0f, 80.0f, 80.0f);

        if (on)
        {
            g.setColour (accent.withAlpha (0.25f));
            g.fillEllipse (lamp.expanded (26.0f));
            g.setColour (accent.withAlpha (0.45f));
            g.fillEllipse (lamp.expanded (12.0f));
        }

        g.setColour (bodyEdge);
        g.fillEllipse (lamp.expanded (5.0f));
        g.setColour (on ? accent : accentDim);
        g.fillEllipse (lamp);
        g.setColour (on ? Colour (0xffffd08a) : Colour (0xff7a5424));
        g.fillEllipse (lamp.reduced (22.0f).translated (-8.0f, -8.0f));
        return image;
    }

    /** A vertical level meter of segments; the lit image shows every segment on. */
    Image levelMeter (bool on)
    {
        auto image = blank (78, 300);
        Graphics g (image);
        g.setColour (bodyEdge);
        g.fillRoundedRectangle (Rectangle<float> (0.0f, 0.0f, 78.0f, 300.0f), 8.0f);
        g.setColour (track);
        g.fillRoundedRectangle (Rectangle<float> (6.0f, 6.0f, 66.0f, 288.0f), 5.0f);

        constexpr int segments = 24;
        const float segmentHeight = 288.0f / (float) segments;

        for (int i = 0; i < segments; ++i)
        {
            // From the bottom: green, then yellow, then red at the top.
            const auto fromBottom = segments - 1 - i;
            const auto hot = fromBottom >= segments - 3 ? Colour (0xffff3b30)
                           : fromBottom >= segments - 8 ? Colour (0xffffcc00)
                                                        : Colour (0xff34c759);
            g.setColour (on ? hot : hot.withMultipliedBrightness (0.22f));
            g.fillRect (Rectangle<float> (12.0f, 6.0f + (float) i * segmentHeight + 2.0f, 54.0f, segmentHeight - 4.0f));
        }

        return image;
    }

    /** A needle VU meter as a film strip, one frame per needle position. */
    Image vuStrip (int frameSize, int frames)
    {
        auto image = blank (frameSize, frameSize * frames);
        Graphics g (image);

        for (int i = 0; i < frames; ++i)
        {
            const auto frame = Rectangle<float> (0.0f, (float) (i * frameSize), (float) frameSize, (float) frameSize);
            const auto face = frame.reduced (10.0f);
            g.setColour (bodyEdge);
            g.fillRoundedRectangle (face.expanded (3.0f), 14.0f);
            g.setColour (Colour (0xffe9dfc4));
            g.fillRoundedRectangle (face, 12.0f);

            const juce::Point<float> pivot (frame.getCentreX(), frame.getY() + frameSize * 0.86f);
            const auto radius = frameSize * 0.62f;
            juce::Path scale, red;
            scale.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, -0.8f, 0.35f, true);
            red.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, 0.35f, 0.8f, true);
            g.setColour (Colour (0xff3a3a3a));
            g.strokePath (scale, juce::PathStrokeType (4.0f));
            g.setColour (Colour (0xffc8372d));
            g.strokePath (red, juce::PathStrokeType (7.0f));

            for (int t = 0; t <= 10; ++t)
            {
                const auto a = -0.8f + 1.6f * (float) t / 10.0f;
                const juce::Point<float> d (std::sin (a), -std::cos (a));
                g.setColour (t >= 7 ? Colour (0xffc8372d) : Colour (0xff3a3a3a));
                g.drawLine ({ pivot + d * (radius - 10.0f), pivot + d * (radius + 8.0f) }, 3.0f);
            }

            const auto value = (float) i / (float) (frames - 1);
            const auto angle = -0.8f + 1.6f * value;
            const juce::Point<float> needle (std::sin (angle), -std::cos (angle));
            g.setColour (Colour (0xff1a1a1a));
            g.drawLine ({ pivot, pivot + needle * (radius + 4.0f) }, 3.0f);
            g.fillEllipse (Rectangle<float> (22.0f, 22.0f).withCentre (pivot));
        }

        return image;
    }

    /** Two pads side by side, off on the left and on on the right, in grey: the drum pad
        colours them with its own off and on colours. */
    Image drumPad()
    {
        auto image = blank (512, 256);
        Graphics g (image);

        for (int i = 0; i < 2; ++i)
        {
            const auto on = i == 1;
            const auto pad = Rectangle<float> ((float) (i * 256) + 10.0f, 10.0f, 236.0f, 236.0f);
            g.setColour (Colour (0xff101010));
            g.fillRoundedRectangle (pad.expanded (3.0f), 26.0f);
            g.setColour (on ? Colour (0xffd9d9d9) : Colour (0xff4a4a4a));
            g.fillRoundedRectangle (pad, 24.0f);
            g.setColour (on ? Colour (0xfff5f5f5) : Colour (0xff5c5c5c));
            g.fillRoundedRectangle (pad.reduced (18.0f), 16.0f);
            g.setColour (on ? Colour (0xffbdbdbd) : Colour (0xff3a3a3a));

            for (int d = 0; d < 4; ++d)
                g.fillEllipse (Rectangle<float> (14.0f, 14.0f).withCentre (pad.getCentre() + juce::Point<float> (d % 2 == 0 ? -40.0f : 40.0f,
                                                                                                                  d < 2 ? -40.0f : 40.0f)));
        }

        return image;
    }

    /** A neutral picture for a static image that has none of its own: a framed landscape sign. */
    Image staticPlaceholder()
    {
        auto image = blank (256, 256);
        Graphics g (image);
        g.setColour (bodyEdge);
        g.fillRoundedRectangle (Rectangle<float> (0.0f, 0.0f, 256.0f, 256.0f), 18.0f);
        g.setColour (body);
        g.fillRoundedRectangle (Rectangle<float> (8.0f, 8.0f, 240.0f, 240.0f), 14.0f);

        juce::Path hills;
        hills.startNewSubPath (40.0f, 190.0f);
        hills.lineTo (100.0f, 110.0f);
        hills.lineTo (140.0f, 160.0f);
        hills.lineTo (170.0f, 130.0f);
        hills.lineTo (216.0f, 190.0f);
        hills.closeSubPath();
        g.setColour (rim);
        g.fillPath (hills);
        g.setColour (accent);
        g.fillEllipse (Rectangle<float> (150.0f, 58.0f, 34.0f, 34.0f));
        return image;
    }

    /** The face's background: a dark panel with a soft top light and a fine frame. */
    Image background()
    {
        auto image = blank (1000, 600);
        Graphics g (image);
        g.setGradientFill (juce::ColourGradient (Colour (0xff30353a), 0.0f, 0.0f, Colour (0xff16191c), 0.0f, 600.0f, false));
        g.fillAll();
        g.setColour (Colour (0xff3d4349));
        g.drawRect (Rectangle<int> (0, 0, 1000, 600), 2);
        g.setColour (bodyEdge);
        g.fillRect (Rectangle<int> (0, 72, 1000, 2));
        return image;
    }

    /** A side panel of the default face, with screws at its ends; the right one is mirrored. */
    Image sidePanel (bool right)
    {
        auto image = blank (154, 963);
        Graphics g (image);
        g.setColour (Colour (0xff1f2326));
        g.fillRect (Rectangle<int> (0, 0, 154, 963));
        g.setColour (Colour (0xff2c3135));
        g.fillRect (Rectangle<int> (right ? 12 : 0, 0, 142, 963));
        g.setColour (Colour (0xff3a4046));

        for (int y = 40; y < 963; y += 24)
            g.fillRect (Rectangle<int> (right ? 30 : 18, y, 106, 2));

        for (const auto y : { 22.0f, 941.0f })
        {
            const auto screw = Rectangle<float> (20.0f, 20.0f).withCentre ({ 77.0f, y });
            g.setColour (bodyEdge);
            g.fillEllipse (screw.expanded (2.0f));
            g.setColour (Colour (0xff8a9199));
            g.fillEllipse (screw);
            g.setColour (bodyEdge);
            g.drawLine ({ screw.getX() + 4.0f, screw.getCentreY(), screw.getRight() - 4.0f, screw.getCentreY() }, 2.5f);
        }

        return image;
    }

    /** The slot a fader of the default face runs in, with its scale. */
    Image faderSlot()
    {
        auto image = blank (44, 230);
        Graphics g (image);
        g.setColour (bodyEdge);
        g.fillRoundedRectangle (Rectangle<float> (0.0f, 0.0f, 44.0f, 230.0f), 6.0f);
        g.setColour (Colour (0xff0c0e10));
        g.fillRoundedRectangle (Rectangle<float> (18.0f, 10.0f, 8.0f, 210.0f), 4.0f);
        g.setColour (Colour (0xff5d646b));

        for (int i = 0; i <= 10; ++i)
        {
            const auto y = 12.0f + (float) i * 20.6f;
            const auto width = i % 5 == 0 ? 10.0f : 6.0f;
            g.fillRect (Rectangle<float> (4.0f, y, width, 2.0f));
            g.fillRect (Rectangle<float> (40.0f - width, y, width, 2.0f));
        }

        return image;
    }

    /** The brushed plate under a knob of the default face. */
    Image knobPlate()
    {
        auto image = blank (1024, 1024);
        Graphics g (image);
        const auto disc = Rectangle<float> (16.0f, 16.0f, 992.0f, 992.0f);
        g.setColour (Colour (0xff0e1012));
        g.fillEllipse (disc);

        for (int ring = 0; ring < 12; ++ring)
        {
            const auto inset = 30.0f + (float) ring * 36.0f;
            g.setColour (ring % 2 == 0 ? Colour (0xff25292d) : Colour (0xff212428));
            g.fillEllipse (disc.reduced (inset));
        }

        g.setColour (Colour (0xff3b4147));
        g.drawEllipse (disc.reduced (28.0f), 6.0f);
        return image;
    }

    struct Entry
    {
        const char* name;
        std::function<Image()> draw;
    };

    const std::vector<Entry>& entries()
    {
        static const std::vector<Entry> list {
            { "default_knob", [] { return knobStrip (256, 32); } },
            { "default_vertfader", faderCap },
            { "default_onButton", [] { return button (true); } },
            { "default_offButton", [] { return button (false); } },
            { "default_onmeter", [] { return levelMeter (true); } },
            { "default_offmeter", [] { return levelMeter (false); } },
            { "default_vumeter", [] { return vuStrip (256, 32); } },
            { "default_drumpad_bw", drumPad },
            { "default_static", staticPlaceholder },
            { "default_bg", background },
            { "regular_01", [] { return sidePanel (false); } },
            { "regular_10", [] { return sidePanel (true); } },
            { "mixer_metter", faderSlot },
            { "Eph_metal_dark", knobPlate },
        };
        return list;
    }

    bool samePixels (const Image& a, const Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return false;

        return true;
    }
}

int main (int argc, char** argv)
{
    const bool check = argc == 3 && juce::String (argv[1]) == "--check";

    if (argc != 2 && ! check)
    {
        std::fprintf (stderr, "usage: %s [--check] <folder>\n", argv[0]);
        return 64;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[check ? 2 : 1]);
    int failed = 0;

    if (! check && ! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& entry : entries())
    {
        const auto file = folder.getChildFile (juce::String (entry.name) + ".png");
        const auto drawn = entry.draw();

        if (check)
        {
            // Both through the same PNG encoder and decoder: partly transparent pixels change
            // slightly on the way (the file holds them unpremultiplied), the same way each time.
            juce::MemoryOutputStream encoded;
            juce::PNGImageFormat().writeImageToStream (drawn, encoded);
            const auto expected = juce::ImageFileFormat::loadFrom (encoded.getData(), encoded.getDataSize());
            const auto stored = juce::ImageFileFormat::loadFrom (file);

            if (! stored.isValid() || ! samePixels (stored.convertedToFormat (Image::ARGB), expected.convertedToFormat (Image::ARGB)))
            {
                std::fprintf (stderr, "%s differs from what the generator draws\n", file.getFullPathName().toRawUTF8());
                ++failed;
            }

            continue;
        }

        juce::MemoryOutputStream png;
        juce::PNGImageFormat format;

        if (! format.writeImageToStream (drawn, png) || ! file.replaceWithData (png.getData(), png.getDataSize()))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            ++failed;
            continue;
        }

        std::printf ("%s  %d x %d  %d bytes\n", file.getFileName().toRawUTF8(), drawn.getWidth(), drawn.getHeight(),
                     (int) png.getDataSize());
    }

    return failed == 0 ? 0 : 1;
}
