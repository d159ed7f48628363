// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VMeter.h"

#include "GUI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VMeterTests
{
namespace
{
    /** A level source whose level the test sets, counting reads. */
    struct FakeLevels : MeterLevelSource
    {
        // Besides returning the level, this records how often and for which channel it was asked,
        // so tests can check the polling and the routing.
        float getMeterLevel (int channel) override
        {
            ++reads;
            lastChannel = channel;
            return level;
        }

        // Equal to the minimum that most of the meters here use, so a meter's first tick sees no
        // movement until a test changes it.
        float level = -60.0f;
        int reads = 0;
        int lastChannel = -1;
    };

    // The three colours differ, so a single pixel tells whether the off image or the on image is
    // showing, and which half of the on image.
    const auto offColour = juce::Colours::red;
    const auto onTopColour = juce::Colours::blue;
    const auto onBottomColour = juce::Colours::green;

    /** On image 10 x 66: blue top half, green bottom half. */
    juce::Image makeOnImage()
    {
        auto image = ControlTest::makeSolid (10, 66, onTopColour);
        image.clear ({ 0, 33, 10, 33 }, onBottomColour);
        return image;
    }
}

TEST (MeterLevels, ProportionOfTheRange)
{
    struct Case
    {
        const char* label;
        float level, min, max, expected;
    };

    const Case cases[] = {
        { "half way", -27.0f, -60.0f, 6.0f, 0.5f },
        { "zero dB of -60..6", 0.0f, -60.0f, 6.0f, 60.0f / 66.0f },
        { "above the maximum", 12.0f, -60.0f, 6.0f, 1.0f },
        { "below the minimum", -80.0f, -60.0f, 6.0f, 0.0f },
        { "not a number reads as the minimum", std::nanf (""), -60.0f, 6.0f, 0.0f },
        { "equal range, below: dark", -10.0f, -6.0f, -6.0f, 0.0f },
        { "equal range, at it: lit", -6.0f, -6.0f, -6.0f, 1.0f },
        { "inverted range, below max: dark", -30.0f, 0.0f, -20.0f, 0.0f },
        { "inverted range, above max: lit", -10.0f, 0.0f, -20.0f, 1.0f },
    };

    // The proportion is (level - min) / (max - min), limited to 0..1: -27 dB gives 33 / 66 = 0.5.
    // Where max is not above min, the result is a plain switch at max: with 0..-20, a level of -10
    // is above -20 and gives 1, while -30 gives 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto m = MeterLevels::proportion (c.level, c.min, c.max);
        // With equal ends the plain formula would divide by zero, so the result is also checked to
        // be a finite number.
        EXPECT_TRUE (std::isfinite (m));
        EXPECT_FLOAT_EQ (m, c.expected);
    }
}

TEST (MeterLevels, LinkIdChoosesTheChannel)
{
    FakeLevels levels;
    levels.level = -12.0f;

    struct Case
    {
        const char* linkId;
        int expectedChannel;
    };

    // The link id has to match exactly, including case: "r out" finds no channel although "R Out"
    // does. -1 means no channel.
    const Case cases[] = { { "R Out", 0 }, { "Midi Monitor", 1 }, { "L Out", -1 }, { "r out", -1 }, { "", -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.linkId);
        EXPECT_EQ (MeterLevels::channelForLinkId (c.linkId), c.expectedChannel);

        // forLinkId() gives back a callable that is run on the next lines. For an id without a
        // channel it returns the last argument, -60, and does not touch the source.
        const auto supplier = MeterLevels::forLinkId (&levels, c.linkId, -60.0f);
        // All cases share one source, so the channel is reset first. Otherwise the 1 left by "Midi
        // Monitor" would make the "L Out" case fail, which expects that nothing was read.
        levels.lastChannel = -1;
        EXPECT_FLOAT_EQ (supplier(), c.expectedChannel < 0 ? -60.0f : -12.0f);
        EXPECT_EQ (levels.lastChannel, c.expectedChannel);
    }

    // Without a source even a known id gives the fallback.
    EXPECT_FLOAT_EQ (MeterLevels::forLinkId (nullptr, "R Out", -48.0f)(), -48.0f);
}

TEST (VMeter, LightsFromTheBottomWithTheSameBandOfTheOnImage)
{
    // The rows sit 2 px either side of the edge of the lit part. At -27 dB, 33 / 66 of 132 px is
    // lit, so the edge is at row 66 and rows 64 and 68 are checked. At 0 dB, 120 px are lit and
    // the edge is at row 12. The on image is stretched to twice its height, so row 14 shows its
    // row 7, which is blue.
    struct Case
    {
        const char* label;
        float levelDb;
        int darkRow;     // a row that shows the off image, or -1
        int litRow;      // a row lit, or -1
        juce::Colour litColour;
    };

    // 132 px high over -60..6 dB; the on image is 66 px high.
    const Case cases[] = {
        { "-27 dB lights the lower half with the lower half", -27.0f, 64, 68, onBottomColour },
        { "0 dB lights 60/66 of it, from the blue band", 0.0f, 10, 14, onTopColour },
        { "above 6 dB lights it all", 10.0f, -1, 1, onTopColour },
        { "below -60 dB shows only the off image", -70.0f, 130, -1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FakeLevels levels;
        // The meter reads through the source it was given, so a level set after construction is
        // seen on the next tick. The source is declared first and so outlives the meter.
        VMeter meter (MeterLevels::channel (levels, 0), ControlTest::makeSolid (10, 66, offColour),
                      makeOnImage(), -60.0f, 6.0f, false);
        meter.setSize (20, 132);
        levels.level = c.levelDb;
        meter.timerCallback();
        // The peak keeps the reading as it came, 10 dB and -70 dB included. Limiting to the range
        // happens only when the proportion is worked out.
        EXPECT_FLOAT_EQ (meter.getPeakLevel(), c.levelDb);

        const auto image = ControlTest::render (meter);

        if (c.darkRow >= 0)
        {
            EXPECT_EQ (image.getPixelAt (10, c.darkRow), offColour);
        }

        if (c.litRow >= 0)
        {
            EXPECT_EQ (image.getPixelAt (10, c.litRow), c.litColour);
        }

        // Lighting grows from the bottom, so the last row is lit as soon as anything is, and it
        // shows the bottom of the on image whatever the level.
        EXPECT_EQ (image.getPixelAt (10, 131), c.litRow >= 0 ? onBottomColour : offColour);
    }
}

TEST (VMeter, PollsTwiceOnlyWhenTheLevelMoved)
{
    FakeLevels levels;
    VMeter meter (MeterLevels::channel (levels, 1), {}, {}, -60.0f, 0.0f, false);
    // A real timer tick would add reads of its own and spoil the exact counts below.
    meter.stopTimer();

    meter.timerCallback();           // -60 is what it shows already: one read
    EXPECT_EQ (levels.reads, 1);

    levels.level = -20.0f;
    meter.timerCallback();           // moved: read again and keep the second reading
    EXPECT_EQ (levels.reads, 3);
    EXPECT_FLOAT_EQ (meter.getPeakLevel(), -20.0f);
    EXPECT_EQ (levels.lastChannel, 1);
}

TEST (VMeter, DesignModeShowsTheWholeOnImageStill)
{
    // A level of -60 dB on this range would light nothing, so a full on image can only come from
    // the design mode flag.
    VMeter meter (MeterLevels::constant (-60.0f), ControlTest::makeSolid (10, 66, offColour), makeOnImage(),
                  -60.0f, 0.0f, true);
    meter.setSize (10, 66);
    meter.timerCallback();

    const auto image = ControlTest::render (meter);
    EXPECT_EQ (image.getPixelAt (5, 5), onTopColour);
    EXPECT_EQ (image.getPixelAt (5, 60), onBottomColour);
}

TEST (VMeter, AnEqualMinimumAndMaximumDrawsWithoutFault)
{
    FakeLevels levels;
    // Both ends are -6 dB, so the meter can only be fully lit or fully dark: -3 lies above the
    // threshold and -30 below it.
    VMeter meter (MeterLevels::channel (levels, 0), ControlTest::makeSolid (10, 66, offColour), makeOnImage(),
                  -6.0f, -6.0f, false);
    meter.setSize (10, 66);

    levels.level = -3.0f;
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLitProportion(), 1.0f);
    EXPECT_EQ (ControlTest::render (meter).getPixelAt (5, 5), onTopColour);

    levels.level = -30.0f;
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLitProportion(), 0.0f);
    EXPECT_EQ (ControlTest::render (meter).getPixelAt (5, 5), offColour);
}

TEST (VVUMeter, ScaledFrameHeight)
{
    struct Case
    {
        const char* label;
        double frameHeight, scale;
        int expected;
    };

    const Case cases[] = {
        { "scale 1", 100.0, 1.0, 100 },
        { "stored at half scale", 200.0, 0.5, 100 },
        { "halves round away from zero", 5.0, 0.5, 3 },
        { "zero frame height", 0.0, 1.0, 1 },
        { "negative frame height", -20.0, 1.0, 1 },
        { "scale zero counts as one", 40.0, 0.0, 40 },
        { "negative scale counts as one", 40.0, -2.0, 40 },
        { "scale not a number counts as one", 40.0, std::nan (""), 40 },
    };

    // The result is frame height times scale, rounded, and at least 1 so that a strip can be
    // divided by it: 200 * 0.5 = 100, and 5 * 0.5 = 2.5 becomes 3. A scale that is zero, negative
    // or not a number is replaced by 1, which leaves 40 as it is.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (VVUMeter::scaledFrameHeight (c.frameHeight, c.scale), c.expected);
    }
}

TEST (VVUMeter, ShowsTheFrameOfTheLevel)
{
    struct Case
    {
        const char* label;
        float levelDb;
        int expectedFrame;
    };

    // 127 frames over -60..0 dB.
    const Case cases[] = { { "minimum", -60.0f, 0 }, { "maximum", 0.0f, 126 }, { "half way", -30.0f, 63 } };

    // The index is the proportion times the last index: -30 dB is half of the range, and 0.5 * 126
    // = 63. The maximum gives 126, not 127, so it stays on the strip.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FakeLevels levels;
        VVUMeter meter (MeterLevels::channel (levels, 0), ControlTest::makeStrip (8, 8, 127), 8,
                        -60.0f, 0.0f, false);
        // The meter is twice the size of an 8 px frame, so the frame is stretched, and its centre
        // still shows that frame's colour.
        meter.setSize (16, 16);
        levels.level = c.levelDb;
        meter.timerCallback();

        EXPECT_EQ (meter.getNumFrames(), 127);
        EXPECT_EQ (meter.getCurrentFrameIndex(), c.expectedFrame);
        EXPECT_TRUE (ControlTest::near (ControlTest::render (meter).getPixelAt (8, 8),
                                        ControlTest::partColour (c.expectedFrame, 127)));
    }
}

TEST (VVUMeter, DegenerateSettingsDrawWithoutFault)
{
    FakeLevels levels;
    levels.level = -10.0f;

    // A zero frame height is taken as 1 px.
    VVUMeter zeroFrame (MeterLevels::channel (levels, 0), ControlTest::makeStrip (8, 1, 4), 0, -60.0f, 0.0f, false);
    EXPECT_EQ (zeroFrame.getFrameHeight(), 1);
    // The strip is 4 px high, so frames of 1 px give four of them.
    EXPECT_EQ (zeroFrame.getNumFrames(), 4);

    // A range without width, and a strip shorter than one frame (nothing to draw).
    VVUMeter equalRange (MeterLevels::channel (levels, 0), ControlTest::makeStrip (8, 8, 4), 8, -6.0f, -6.0f, false);
    equalRange.timerCallback();
    // -10 dB is below the single threshold of -6, so the proportion is 0 and the first frame is
    // chosen.
    EXPECT_EQ (equalRange.getCurrentFrameIndex(), 0);

    VVUMeter shortStrip (MeterLevels::channel (levels, 0), ControlTest::makeStrip (8, 8, 1), 20, -60.0f, 0.0f, false);
    shortStrip.setSize (10, 10);
    // The strip is 8 px high and a frame is 20 px, so no whole frame fits. The index is then -1,
    // and painting leaves the picture transparent.
    EXPECT_EQ (shortStrip.getCurrentFrameIndex(), -1);
    EXPECT_EQ (ControlTest::render (shortStrip).getPixelAt (5, 5).getAlpha(), 0);
}

TEST (VVUMeter, WithoutALinkShowsFrameZeroStill)
{
    // The constant supplier stands in for a missing link. It returns the minimum of the range, and
    // the tick must leave the meter on its first frame.
    VVUMeter meter (MeterLevels::constant (-60.0f), ControlTest::makeStrip (8, 8, 10), 8, -60.0f, 0.0f, true);
    meter.setSize (8, 8);
    meter.timerCallback();
    EXPECT_EQ (meter.getCurrentFrameIndex(), 0);
    EXPECT_TRUE (ControlTest::near (ControlTest::render (meter).getPixelAt (4, 4), ControlTest::partColour (0, 10)));
}
}
