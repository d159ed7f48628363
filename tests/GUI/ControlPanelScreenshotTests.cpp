// SPDX-License-Identifier: GPL-3.0-or-later
// One control of every kind on a panel, drawn into a PNG among the test artefacts so the
// controls can be looked at after a run.
#include "GUI/SpectrumAnalysis.h"
#include "GUI/VButton.h"
#include "GUI/VDrumPad.h"
#include "GUI/VDropDown.h"
#include "GUI/VFader.h"
#include "GUI/VKeyboard.h"
#include "GUI/VKnob.h"
#include "GUI/VLabel.h"
#include "GUI/VMeter.h"
#include "GUI/VMidiMeter.h"
#include "GUI/VStaticImage.h"
#include "GUI/VVendorButton.h"
#include "GUI/VendorInfo.h"

#include "GUI/ControlTestSupport.h"
#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ControlPanelScreenshotTests
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    /** A 64-frame knob strip: a disc with a pointer sweeping from lower left to lower right. */
    juce::Image makeKnobStrip (int size, int frames)
    {
        // The frames are stacked downwards, frame k starting at row k * size, and the image starts
        // out transparent so the corners around each disc stay clear.
        juce::Image strip (juce::Image::ARGB, size, size * frames, true);
        juce::Graphics g (strip);

        for (int k = 0; k < frames; ++k)
        {
            const auto area = juce::Rectangle<float> (0.0f, (float) (k * size), (float) size, (float) size).reduced (4.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a6470), area.getTopLeft(),
                                                     juce::Colour (0xff22272e), area.getBottomRight(), false));
            g.fillEllipse (area);
            g.setColour (juce::Colour (0xff9aa5b1));
            g.drawEllipse (area, 2.0f);

            // With y pointing down, 0.75 pi points to the lower left, 1.5 pi straight up and 2.25
            // pi to the lower right. Dividing by frames - 1 lets the last frame reach the end of
            // the sweep: of 64 frames, k = 0 gives 0.75 pi and k = 63 gives 2.25 pi. It needs at
            // least two frames, as one would divide zero by zero.
            const auto angle = pi * (0.75f + 1.5f * (float) k / (float) (frames - 1));
            const auto centre = area.getCentre();
            g.setColour (juce::Colour (0xffffb020));
            // The pointer runs from 12 % to 40 % of the frame size off the centre. At size 64 that
            // is 7.68 to 25.6 pixels, inside the disc's radius of 28, so it can't spill into the
            // next frame.
            g.drawLine ({ centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * (size * 0.12f),
                          centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * (size * 0.4f) }, 4.0f);
        }

        return strip;
    }

    // The black line fills rows 9 and 10 of 20, so it marks the exact middle of the cap.
    juce::Image makeCap()
    {
        juce::Image cap (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (cap);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe0e4e8), 0, 0, juce::Colour (0xff80868c), 0, 20, false));
        g.fillRoundedRectangle (cap.getBounds().toFloat().reduced (1.0f), 3.0f);
        g.setColour (juce::Colours::black);
        g.fillRect (2, 9, 36, 2);
        return cap;
    }

    juce::Image makeButtonImage (bool on)
    {
        juce::Image image (juce::Image::ARGB, 80, 32, true);
        juce::Graphics g (image);
        g.setColour (on ? juce::Colour (0xff20a060) : juce::Colour (0xff3a3f46));
        g.fillRoundedRectangle (image.getBounds().toFloat().reduced (1.0f), 6.0f);
        g.setColour (juce::Colours::white);
        g.setFont (16.0f);
        g.drawText (on ? "ON" : "OFF", image.getBounds(), juce::Justification::centred);
        return image;
    }

    // Both states are 20 x 120, so one can lie over the other row for row. The lit bar runs from
    // red at the top to green at the bottom.
    juce::Image makeBar (bool on)
    {
        juce::Image image (juce::Image::ARGB, 20, 120, true);
        juce::Graphics g (image);

        if (on)
            g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0, 0, juce::Colour (0xff20c040), 0, 120, false));
        else
            g.setColour (juce::Colour (0xff1c1f24));

        g.fillRect (image.getBounds());
        return image;
    }

    /** 31 frames of a needle meter, 80 x 50 each. */
    juce::Image makeNeedleStrip()
    {
        // The frame height here must agree with the 50 passed to VVUMeter in the test below, since
        // the strip itself doesn't say where one frame ends.
        constexpr int w = 80, h = 50, frames = 31;
        juce::Image strip (juce::Image::ARGB, w, h * frames, true);
        juce::Graphics g (strip);

        for (int k = 0; k < frames; ++k)
        {
            const auto top = (float) (k * h);
            g.setColour (juce::Colour (0xfff2e8c9));
            g.fillRoundedRectangle (0.0f, top, (float) w, (float) h, 4.0f);
            const juce::Point<float> pivot ((float) w / 2.0f, top + (float) h - 4.0f);
            // The needle swings from 1.2 pi (upper left) over 1.5 pi (upright, at k = 15) to 1.8
            // pi (upper right). The pivot is 46 rows below the frame's top and the needle 40 long,
            // so even upright its tip stays 6 rows inside the frame and off the one above.
            const auto angle = pi * (1.2f + 0.6f * (float) k / (float) (frames - 1));
            g.setColour (juce::Colours::black);
            g.drawLine ({ pivot, pivot + juce::Point<float> (std::cos (angle), std::sin (angle)) * 40.0f }, 1.5f);
        }

        return strip;
    }

    juce::Image makeLamp (bool on)
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        g.setColour (on ? juce::Colour (0xff40ff60) : juce::Colour (0xff204028));
        g.fillEllipse (image.getBounds().toFloat().reduced (2.0f));
        return image;
    }

    // One image holds two 80 x 80 pictures side by side, the darker on the left and the lighter on
    // the right.
    juce::Image makeDrumPadImage()
    {
        juce::Image image (juce::Image::ARGB, 160, 80, true);
        juce::Graphics g (image);

        for (int half = 0; half < 2; ++half)
        {
            // Each half is inset by 3 pixels, so the 3 pixel outline, which is centred on the edge
            // of the area, doesn't run over into the other half.
            const auto area = juce::Rectangle<float> ((float) (half * 80), 0.0f, 80.0f, 80.0f).reduced (3.0f);
            g.setColour (juce::Colour::greyLevel (half == 0 ? 0.25f : 0.6f));
            g.fillRoundedRectangle (area, 8.0f);
            g.setColour (juce::Colour::greyLevel (half == 0 ? 0.45f : 0.95f));
            g.drawRoundedRectangle (area, 8.0f, 3.0f);
        }

        return image;
    }

    // The image is RGB, so unlike the other pictures here it has no alpha and covers its whole
    // rectangle.
    juce::Image makeStaticImage()
    {
        juce::Image image (juce::Image::RGB, 120, 60, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3050a0), 0, 0, juce::Colour (0xffa03070), 120, 60, false));
        g.fillAll();
        g.setColour (juce::Colours::white);
        g.drawText ("static image", image.getBounds(), juce::Justification::centred);
        return image;
    }

    // Fixed levels make the picture the same on each run. Channel 0 feeds the bar meter and
    // channel 1 the needle meter, and both values lie inside the ranges those meters are given.
    struct FixedLevel : MeterLevelSource
    {
        float getMeterLevel (int channel) override { return channel == 0 ? -12.0f : -30.0f; }
    };

    // The panel refers to its controls without owning them. The test declares them after the
    // panel, so they are destroyed first and take themselves out of it.
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff262a30));
            g.setColour (juce::Colour (0xff9aa5b1));
            g.setFont (12.0f);

            for (const auto& caption : captions)
                g.drawText (caption.first, caption.second, juce::Justification::centred);
        }

        // Places a control and records its caption, which paint draws later. The bounds are in
        // panel coordinates, and nothing checks for overlap, so a new control needs a free spot
        // chosen by hand.
        void add (juce::Component& c, juce::Rectangle<int> bounds, const juce::String& caption)
        {
            addAndMakeVisible (c);
            c.setBounds (bounds);
            // The caption starts 2 pixels below the control and is 20 wider on each side, to fit
            // text longer than a narrow control. Bounds of { 30, 30, 80, 80 } give a caption at {
            // 10, 112, 120, 16 }.
            captions.emplace_back (caption, juce::Rectangle<int> (bounds.getX() - 20, bounds.getBottom() + 2, bounds.getWidth() + 40, 16));
        }

        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };
}

// Builds the controls with synthesised images, gives them fixed values, levels, sound and one held
// note, then renders the panel once without a window. The checks cover that a picture was written
// and that the note lit two controls; how the rest looks is left to the eye.
TEST (ControlPanelScreenshot, OneControlOfEveryKind)
{
    // The keyboard state and the levels are declared before the controls that use them, so they
    // outlive those controls when the test ends.
    juce::MidiKeyboardState keyboardState;
    FixedLevel levels;
    Panel panel;
    panel.setSize (1000, 480);

    VKnob knob;
    knob.setRange (0.0, 1.0);
    knob.setFilmStrip (makeKnobStrip (64, 64));
    knob.setValue (0.6, juce::dontSendNotification);
    panel.add (knob, { 30, 30, 80, 80 }, "VKnob");

    VKnob fallbackKnob;
    fallbackKnob.setRange (0.0, 1.0);
    fallbackKnob.setValue (0.3, juce::dontSendNotification);
    panel.add (fallbackKnob, { 140, 30, 80, 80 }, "VKnob (no strip)");

    VFader fader;
    fader.setRange (0.0, 1.0);
    fader.setCapImage (makeCap(), 0.9f);
    fader.setValue (0.7, juce::dontSendNotification);
    panel.add (fader, { 260, 20, 40, 160 }, "VFader");

    VButton button;
    button.setImages (makeButtonImage (true), makeButtonImage (false));
    button.setToggleMode (true);
    button.setToggleState (true, juce::dontSendNotification);
    panel.add (button, { 340, 30, 80, 32 }, "VButton (toggle)");

    VLabel label;
    label.setText ("Velmora controls", juce::dontSendNotification);
    label.setFont (juce::Font (20.0f));
    panel.add (label, { 330, 100, 180, 30 }, "VLabel");

    VStaticImage staticImage;
    staticImage.setImage (makeStaticImage());
    panel.add (staticImage, { 520, 20, 140, 70 }, "VStaticImage");

    VVendorButton vendorButton;
    vendorButton.setColours (juce::Colour (0xff3a3f46), juce::Colour (0xff20a060), juce::Colours::white,
                             juce::Colours::black, juce::Colour (0xff9aa5b1));
    panel.add (vendorButton, { 560, 112, 60, 28 }, "VVendorButton");

    LinkButton link ("thornquill.example");
    // The top 20 rows of this area lie above the panel's edge and are cut off. The caption follows
    // the bottom of the area, at y = -20 + 125 + 2 = 107.
    panel.add (link, { 680, -20, 300, 125 }, "LinkButton (its 300 x 125 area)");

    VMeter meter (MeterLevels::channel (levels, 0), makeBar (false), makeBar (true), -60.0f, 6.0f, false);
    // No message loop runs in this test, so no timer fires by itself; the tick that reads the
    // level is made by hand, before the snapshot.
    meter.timerCallback();
    panel.add (meter, { 40, 200, 20, 120 }, "VMeter");

    VVUMeter vuMeter (MeterLevels::channel (levels, 1), makeNeedleStrip(), 50, -60.0f, 0.0f, false);
    vuMeter.timerCallback();
    panel.add (vuMeter, { 100, 220, 120, 75 }, "VVUMeter");

    VMidiMeter midiMeter (keyboardState, makeLamp (true), makeLamp (false), false);
    panel.add (midiMeter, { 260, 240, 24, 24 }, "VMidiMeter");

    VDrumPad drumPad (keyboardState, makeDrumPadImage(), 36, false, std::nullopt,
                      juce::Colour (0xff202060), juce::Colour (0xffff8000), true);
    panel.add (drumPad, { 330, 200, 90, 90 }, "VDrumPad (lit)");

    VDropDown dropDown;
    dropDown.setColours ({ juce::Colour (0xff1c1f24), juce::Colours::white, juce::Colour (0xff8e989b),
                           juce::Colours::white, {}, {}, {}, {} });
    dropDown.showPresets ({ "Init", "Warm Pad", "Bright Lead" }, 1);
    panel.add (dropDown, { 460, 220, 160, 26 }, "VDropDown");

    AnalyserCapture capture;
    VSpectrumAnalyzer analyzer;
    analyzer.setBackgroundColor (juce::Colour (0xff101214));
    analyzer.setFrequencyColor (juce::Colour (0xff40c0ff));
    panel.add (analyzer, { 660, 170, 320, 130 }, "VSpectrumAnalyzer (220 Hz at -12 dB, 3 kHz at -32 dB)");
    SpectrumFeed feed (capture);
    feed.addAnalyzer (analyzer);
    std::vector<float> tone (SpectrumBlockSource::fftSize + 1);
    // Sample i stands for i / 48000 seconds. The second sine has a tenth of the first one's
    // amplitude, which is 20 dB less, the same distance as between the two levels in the caption.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin (2.0f * pi * 220.0f * (float) i / 48000.0f)
                + 0.05f * std::sin (2.0f * pi * 3000.0f * (float) i / 48000.0f);
    capture.pushSamples (tone.data(), (int) tone.size());
    // The samples must have been pushed and the analyzer added before this call. A false result
    // ends the test here, as the picture would lack its spectrum.
    ASSERT_TRUE (feed.poll());

    VKeyboard keyboard (keyboardState);
    keyboard.setKeyRange (36, 84);
    keyboard.setRelativeKeyWidth (0.15);
    keyboard.setNotMappedColor (juce::Colour (0x80303030));
    // One flag for each of the 128 MIDI notes, indexed by note number. The loop includes both
    // ends, so 25 keys count as mapped and the rest of the range 36 to 84 shows the colour for
    // keys without samples.
    std::vector<bool> mapped (128, false);
    for (int note = 48; note <= 72; ++note)
        mapped[(size_t) note] = true;
    keyboard.setMidiNoteHasSamplesMapped (mapped);
    panel.add (keyboard, { 20, 370, 960, 70 }, "VKeyboard (keys 48 to 72 mapped, 36 held)");
    keyboard.setLowestVisibleKey (36);

    // Note 36 is both the drum pad's note and the lowest key shown, so one event shows up in the
    // pad, the MIDI meter and the keyboard. It has to come before the two ticks below and the
    // snapshot.
    keyboardState.noteOn (1, 36, 1.0f);
    drumPad.timerCallback();
    midiMeter.timerCallback();

    const auto file = Velmora::Testing::saveImage (ControlTest::render (panel), "gui-controls-panel.png");

    // A file that doesn't exist has size 0, so this catches a failed save as well as a nearly
    // empty picture.
    EXPECT_GT (file.getSize(), 1000);
    EXPECT_TRUE (drumPad.isLit());
    EXPECT_TRUE (midiMeter.isLit());
}
}
