// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VDrumPad.h"

#include "GUI/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace VDrumPadTests
{
namespace
{
    /** 200 x 100: the left half red (at rest), the right half green (lit). */
    juce::Image makePadImage()
    {
        // Image::clear takes x, y, width and height, so { 100, 0, 100, 100 } paints columns 100 to
        // 199.
        auto image = ControlTest::makeSolid (200, 100, juce::Colours::red);
        image.clear ({ 100, 0, 100, 100 }, juce::Colours::green);
        return image;
    }

    // Each half of the pad image is one flat colour, so the centre pixel alone tells which picture
    // is drawn. The pad needs a size first, since the sample point comes from its width and
    // height.
    juce::Colour shown (VDrumPad& pad)
    {
        return ControlTest::render (pad).getPixelAt (pad.getWidth() / 2, pad.getHeight() / 2);
    }
}

TEST (VDrumPad, PressPlaysItsNoteAndLightsOnTheNextTick)
{
    juce::MidiKeyboardState state;
    VDrumPad pad (state, makePadImage(), 38, false, std::nullopt, juce::Colours::black, juce::Colours::yellow, false);
    pad.setSize (60, 60);
    int clicks = 0, releases = 0;
    pad.onClick = [&clicks] { ++clicks; };
    pad.onMouseUp = [&releases] { ++releases; };

    EXPECT_EQ (shown (pad), juce::Colours::red);

    pad.mouseDown (ControlTest::press (pad, { 30.0f, 30.0f }));
    EXPECT_TRUE (state.isNoteOn (1, 38));
    EXPECT_EQ (clicks, 1);
    // The press puts the note into the shared keyboard state at once, but the lit flag follows
    // only when the timer callback reads that state. The tests call timerCallback() by hand to
    // avoid waiting for a real timer.
    EXPECT_FALSE (pad.isLit());
    pad.timerCallback();
    EXPECT_TRUE (pad.isLit());
    EXPECT_EQ (shown (pad), juce::Colours::green);

    // Released outside its bounds: the note still ends.
    pad.mouseUp (ControlTest::release (pad, { 500.0f, -40.0f }));
    // The mask 0xffff covers all 16 channels, so a note left hanging on any of them fails here.
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 38));
    EXPECT_EQ (releases, 1);
    pad.timerCallback();
    EXPECT_EQ (shown (pad), juce::Colours::red);
}

TEST (VDrumPad, LightsForItsNoteFromAnySourceAndChannel)
{
    juce::MidiKeyboardState state;
    VDrumPad first (state, makePadImage(), 40, false, std::nullopt, {}, {}, false);
    VDrumPad second (state, makePadImage(), 40, false, std::nullopt, {}, {}, false);
    VDrumPad other (state, makePadImage(), 41, false, std::nullopt, {}, {}, false);

    // Only the first pad is pressed. The second shares nothing with it but the state and note 40,
    // so it can light only by watching the state.
    first.mouseDown (ControlTest::press (first, { 1.0f, 1.0f }));
    for (auto* pad : { &first, &second, &other })
        pad->timerCallback();
    EXPECT_TRUE (first.isLit());
    EXPECT_TRUE (second.isLit());
    EXPECT_FALSE (other.isLit());
    first.mouseUp (ControlTest::release (first, { 1.0f, 1.0f }));

    state.noteOn (10, 41, 0.8f);        // from the host, on the drum channel
    other.timerCallback();
    EXPECT_TRUE (other.isLit());
}

TEST (VDrumPad, ColourisingMovesHueAndSaturationByBrightness)
{
    // The weight is 0.75, so the expected hue is 0.75 * 0.4 = 0.3 and the expected saturation 0.2
    // + 0.75 * (1.0 - 0.2) = 0.8.
    const auto off = juce::Colour::fromHSV (0.0f, 0.2f, 1.0f, 1.0f);
    const auto on = juce::Colour::fromHSV (0.4f, 1.0f, 1.0f, 1.0f);
    const auto grey = juce::Colour::fromHSV (0.0f, 0.0f, 0.5f, 0.6f);

    // Brightness 0.5: three quarters of the way from the off colour to the on colour.
    const auto c = VDrumPad::colourisePixel (grey, off, on);
    EXPECT_NEAR (c.getHue(), 0.3f, 0.01f);
    EXPECT_NEAR (c.getSaturation(), 0.8f, 0.01f);
    EXPECT_NEAR (c.getBrightness(), grey.getBrightness(), 0.01f);
    EXPECT_EQ (c.getAlpha(), grey.getAlpha());

    // The constructor recolours the pad's own copy only, and applies the opacity.
    juce::MidiKeyboardState state;
    // Copying a juce::Image shares its pixels. Recolouring without a separate copy would therefore
    // change this source too, which the check on pixel (3, 3) would catch.
    const auto source = ControlTest::makeSolid (20, 10, grey);
    VDrumPad pad (state, source, 36, false, 0.5f, off, on, true);
    EXPECT_TRUE (ControlTest::near (source.getPixelAt (3, 3), grey));
    EXPECT_NEAR (pad.getImage().getPixelAt (3, 3).getHue(), 0.3f, 0.02f);
    // Alpha 0.6 is stored as 153, and half of that is about 76; the tolerance of 2 allows for
    // rounding.
    EXPECT_NEAR (pad.getImage().getPixelAt (3, 3).getAlpha(), grey.getAlpha() / 2, 2);
}

TEST (VDrumPad, WithoutColouringTheImageIsShownUnchangedWhateverTheOpacity)
{
    juce::MidiKeyboardState state;
    // The last argument turns colouring off. The 0.25 opacity must then have no effect either: a
    // faded red would not equal the opaque one.
    VDrumPad pad (state, makePadImage(), 36, false, 0.25f, juce::Colours::black, juce::Colours::yellow, false);
    pad.setSize (40, 40);
    EXPECT_EQ (shown (pad), juce::Colours::red);
    EXPECT_TRUE (pad.hasValidImage());
}

TEST (VDrumPad, DesignModeShowsTheChosenPicture)
{
    juce::MidiKeyboardState state;
    VDrumPad pad (state, makePadImage(), 36, true, std::nullopt, {}, {}, false);
    pad.setSize (40, 40);

    // The note is on and a tick has passed, which would light a pad outside design mode. Here the
    // picture must stay at rest.
    state.noteOn (1, 36, 1.0f);
    pad.timerCallback();
    EXPECT_EQ (shown (pad), juce::Colours::red);

    // No tick follows, so the toggle has to reach the next paint without the timer.
    pad.setDesignerToggleState (true);
    EXPECT_EQ (shown (pad), juce::Colours::green);
}
}
