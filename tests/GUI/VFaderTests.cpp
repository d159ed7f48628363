// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VFader.h"

#include "GUI/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace VFaderTests
{
TEST (VFader, CapIsAFifthOfTheHeightAndTravelsTheWholeTrack)
{
    struct Case
    {
        const char* label;
        double value;
        int expectedTop;
    };

    // 200 px high: a 40 px cap from y = 160 at the minimum to y = 0 at the maximum.
    const Case cases[] = {
        { "minimum", 0.0, 160 },
        { "half", 0.5, 80 },
        { "maximum", 1.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        VFader fader;
        fader.setRange (0.0, 1.0);
        fader.setSize (30, 200);
        fader.setCapImage (ControlTest::makeSolid (60, 20, juce::Colours::red));
        fader.setValue (c.value, juce::dontSendNotification);

        EXPECT_EQ (fader.getCapArea(), juce::Rectangle<int> (0, c.expectedTop, 30, 40));

        const auto image = ControlTest::render (fader);
        EXPECT_EQ (image.getPixelAt (15, c.expectedTop + 1), juce::Colours::red);
        EXPECT_EQ (image.getPixelAt (15, c.expectedTop + 38), juce::Colours::red);
        EXPECT_EQ (image.getPixelAt (15, (c.expectedTop + 100) % 200).getAlpha(), 0);     // off the cap
    }
}

TEST (VFader, DragMovesTheValueRelativeToWhereItWas)
{
    VFader fader;
    fader.setRange (0.0, 1.0);
    fader.setValue (0.2, juce::dontSendNotification);
    fader.setSize (30, 200);
    fader.setVisible (true);

    // Pressing far from the cap does not jump there (no snapping); dragging up raises it.
    const juce::Point<float> start (15.0f, 20.0f);
    fader.mouseDown (ControlTest::press (fader, start));
    EXPECT_NEAR (fader.getValue(), 0.2, 1.0e-9);

    const auto end = start.translated (0.0f, 25.0f);
    fader.mouseDrag (ControlTest::mouseEvent (fader, end, start, true));
    fader.mouseUp (ControlTest::mouseEvent (fader, end, start, true, {}));
    EXPECT_NEAR (fader.getValue(), 0.1, 0.01);     // the framework's 250 px for the full range
}

TEST (VFader, WithoutACapImageDrawsATrackAndThumb)
{
    VFader fader;
    fader.setRange (0.0, 1.0);
    fader.setSize (40, 200);
    fader.setValue (1.0, juce::dontSendNotification);

    const auto image = ControlTest::render (fader);
    EXPECT_TRUE (ControlTest::near (image.getPixelAt (6, 100), juce::Colour (0xff555555)));
    EXPECT_TRUE (ControlTest::near (image.getPixelAt (20, 12), juce::Colour (0xff00ffff)));     // thumb at the top
}
}
