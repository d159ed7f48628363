// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VKnob.h"

#include "GUI/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace VKnobTests
{
namespace
{
    // The centre pixel identifies the frame because each part of the test strip has a colour of
    // its own, which partColour() gives back for the expected index.
    juce::Colour shownColour (VKnob& knob)
    {
        return ControlTest::render (knob).getPixelAt (knob.getWidth() / 2, knob.getHeight() / 2);
    }
}

TEST (VKnob, DrawsTheFrameOfTheValueFromASquareFrameStrip)
{
    struct Case
    {
        const char* label;
        int extraRows;
        double value;
        int expectedFrame;
    };

    // A 64 x 640 strip holds 10 frames; 10 spare rows below them (64 x 650) are never shown.
    const Case cases[] = {
        { "minimum", 0, 0.0, 0 },
        { "maximum", 0, 1.0, 9 },
        { "half way truncates 4.5", 0, 0.5, 4 },
        { "spare rows: minimum", 10, 0.0, 0 },
        { "spare rows: maximum", 10, 1.0, 9 },
    };

    // The index is the proportion times the last index, cut to a whole number: 0.5 * 9 = 4.5 gives
    // 4, and 1.0 * 9 gives 9. The frame count is cut the same way, so 650 / 64 is still 10.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        VKnob knob;
        knob.setRange (0.0, 1.0);
        knob.setSize (48, 48);      // a frame is stretched over the whole control
        knob.setFilmStrip (ControlTest::makeStrip (64, 64, 10, c.extraRows));
        knob.setValue (c.value, juce::dontSendNotification);

        EXPECT_EQ (knob.getNumFrames(), 10);
        EXPECT_EQ (knob.getFrameHeight(), 64);
        EXPECT_EQ (knob.getCurrentFrameIndex(), c.expectedFrame);
        EXPECT_TRUE (ControlTest::near (shownColour (knob), ControlTest::partColour (c.expectedFrame, 10)));
    }
}

TEST (VKnob, FrameFollowsTheSkewedProportion)
{
    VKnob knob;
    // With skew 0.25 the halfway position stands for 20 + 19980 * 0.5^4 = 1268.75. Eleven frames
    // put that position on frame 0.5 * 10 = 5. A plain linear proportion of the value would be
    // 0.0625 and would show frame 0.
    knob.setNormalisableRange ({ 20.0, 20000.0, 0.0, 0.25 });
    knob.setSize (64, 64);
    knob.setFilmStrip (ControlTest::makeStrip (64, 64, 11));
    knob.setValue (knob.proportionOfLengthToValue (0.5), juce::dontSendNotification);

    EXPECT_EQ (knob.getCurrentFrameIndex(), 5);
}

TEST (VKnob, WithoutAWholeFrameDrawsTheVectorKnob)
{
    struct Case
    {
        const char* label;
        juce::Image strip;
    };

    // Frames are as high as the strip is wide, so a strip 64 px wide and 20 px high holds none. It
    // must be treated like a missing strip, with -1 as the frame index.
    const Case cases[] = {
        { "no strip", juce::Image() },
        { "strip shorter than wide", ControlTest::makeStrip (64, 20, 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        VKnob knob;
        knob.setRange (0.0, 1.0);
        knob.setSize (60, 60);
        knob.setFilmStrip (c.strip);
        EXPECT_EQ (knob.getCurrentFrameIndex(), -1);

        const auto image = ControlTest::render (knob);
        EXPECT_TRUE (ControlTest::near (image.getPixelAt (15, 30), juce::Colour (0xff555555)));     // dark body
        // At the minimum the pointer lies at 1.25 pi, clockwise from the right on screen:
        // up and to the left of the centre.
        EXPECT_TRUE (ControlTest::near (image.getPixelAt (22, 22), juce::Colour (0xff00ffff), 40));
        // This is the same spot mirrored below the centre. A pointer whose angle was measured the
        // other way round would show up here.
        EXPECT_FALSE (ControlTest::near (image.getPixelAt (22, 38), juce::Colour (0xff00ffff), 40));
    }
}

TEST (VKnob, DragAndWheelChangeTheValue)
{
    VKnob knob;
    knob.setRange (0.0, 1.0);
    knob.setSize (64, 64);
    knob.setFilmStrip (ControlTest::makeStrip (64, 64, 10));
    knob.setVisible (true);

    // A vertical drag: upwards raises the value, by the framework's full-range drag distance.
    const juce::Point<float> start (32.0f, 32.0f);
    knob.mouseDown (ControlTest::press (knob, start));
    // 125 px is half of the framework's 250 px for the full range, so the value goes from 0 to
    // about 0.5.
    knob.mouseDrag (ControlTest::mouseEvent (knob, start.translated (0.0f, -125.0f), start, true));
    // The release is at the point where the drag ended, so it adds no movement of its own.
    knob.mouseUp (ControlTest::mouseEvent (knob, start.translated (0.0f, -125.0f), start, true, {}));
    EXPECT_NEAR (knob.getValue(), 0.5, 0.01);
    // The value may be off by 0.01 and the frame is still certain: 0.49 * 9 = 4.41 and 0.51 * 9 =
    // 4.59 both cut to 4.
    EXPECT_EQ (knob.getCurrentFrameIndex(), 4);

    const auto before = knob.getValue();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    // Each wheel event carries a different time because the framework's slider skips one whose
    // time equals that of the event before it.
    knob.mouseWheelMove (ControlTest::mouseEvent (knob, start, start, false, {}, juce::Time (1000)), wheel);
    EXPECT_GT (knob.getValue(), before);

    wheel.deltaY = -1.0f;
    knob.mouseWheelMove (ControlTest::mouseEvent (knob, start, start, false, {}, juce::Time (2000)), wheel);
    // The first step down may do no more than undo the step up, so a second is needed to get below
    // the earlier value.
    knob.mouseWheelMove (ControlTest::mouseEvent (knob, start, start, false, {}, juce::Time (3000)), wheel);
    EXPECT_LT (knob.getValue(), before);
}

TEST (VKnob, OpacityFadesTheStripAndAbsentOpacityKeepsItOpaque)
{
    VKnob knob;
    knob.setRange (0.0, 1.0);
    knob.setSize (64, 64);

    knob.setFilmStrip (ControlTest::makeStrip (64, 64, 10), std::nullopt);
    EXPECT_EQ (knob.getFilmStrip().getPixelAt (10, 10).getAlpha(), 255);

    // The opacity is read from the stored strip itself, not from a render, so it must already be
    // in the pixels: 0.5 * 255 = 127.5, hence 128 give or take 1.
    knob.setFilmStrip (ControlTest::makeStrip (64, 64, 10), 0.5f);
    EXPECT_NEAR (knob.getFilmStrip().getPixelAt (10, 10).getAlpha(), 128, 1);
}
}
