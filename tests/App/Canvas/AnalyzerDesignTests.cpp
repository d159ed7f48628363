// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum analyser design: a flat line while designing, the engine's spectrum when tried.
#include "App/Canvas/ElementsTestSupport.h"

#include "GUI/VSpectrumAnalyzer.h"

namespace AnalyzerDesignTests
{
using namespace ElementTests;

namespace
{
    // The pixel checks below rely on these numbers: the element covers x 100 to 399 and y 100 to
    // 219, on a background whose green is 0x20 (32) with a line whose green is 0xcc (204).
    juce::ValueTree analyzer()
    {
        return node (IDs::ANALYZER, { 100, 100, 300, 120 }, { { &IDs::analyzerIndex, 0 }, { &IDs::bgColor, "ff102030" },
                                                              { &IDs::freqColor, "ffffcc00" } });
    }

    /** A canvas with one analyser inside a fake hub. */
    struct Rig
    {
        Rig() : canvasRig (projectWith ({ analyzer() }))
        {
            // build() makes the canvas, so it has to come before the design is looked up. The
            // design pointer is borrowed from the canvas.
            hub.hold (canvasRig.build());
            design = designAt<VSpectrumAnalyzerDesign> (*canvasRig.canvas, ElementKind::analyzer);
        }

        // Takes the canvas out of the hub's page while both still exist; canvasRig is destroyed
        // before hub.
        ~Rig() { hub.page.removeAllChildren(); }

        // A reference to the display's own data, so it shows the values of the latest tick. Copy
        // it to compare before and after.
        const VSpectrumAnalyzer::Points& points() const { return design->getDisplay()->getScopeData(); }

        FakeHub hub;
        CanvasRig canvasRig;
        VSpectrumAnalyzerDesign* design = nullptr;
    };
}

TEST (VSpectrumAnalyzerDesign, IsAFlatLineWhileDesigningAndLiveWhenTried)
{
    Rig rig;
    auto& canvas = *rig.canvasRig.canvas;

    EXPECT_FALSE (rig.design->isLive());
    EXPECT_FALSE (rig.design->isTimerRunning());
    EXPECT_FALSE (interceptsClicks (*rig.design->getDisplay()));
    const auto flat = pictureOf (canvas);
    Velmora::Testing::saveImage (flat.getClippedImage ({ 90, 90, 320, 140 }), "analyzer-design.png");
    int lineRows = 0;   // the line at half height, in the line colour

    // A green above 100 can only be the line, as the background has 32. The first and last rows of
    // the element are left out.
    for (int y = 101; y < 219; ++y)
        lineRows += flat.getPixelAt (250, y).getGreen() > 100 ? 1 : 0;

    // Half of 120 px puts the line at y 160, on the boundary of rows 159 and 160, so it may be
    // drawn across both.
    EXPECT_TRUE (lineRows >= 1 && lineRows <= 2);
    // Two rows of plain background would add up to only 64.
    EXPECT_GT (flat.getPixelAt (250, 159).getGreen() + flat.getPixelAt (250, 160).getGreen(), 100);
    EXPECT_TRUE (near (flat.getPixelAt (250, 120), juce::Colour (0xff102030), 4));

    canvas.setPreviewMode (true);
    canvas.setTestMode (true);
    canvas.setTestMode (false);
    // Preview and test mode are separate switches, and either one keeps the design live. Turning
    // test mode off must not stop a display that is still previewed.
    EXPECT_TRUE (rig.design->isLive());   // still previewed
    EXPECT_TRUE (rig.design->isTimerRunning());
    EXPECT_TRUE (interceptsClicks (*rig.design->getDisplay()));

    // A colour change keeps the display.
    auto* display = rig.design->getDisplay();
    rig.canvasRig.child (1).setProperty (IDs::bgColor, "ff000000", nullptr);
    // The same pointer means the display was updated in place, not built again.
    EXPECT_EQ (rig.design->getDisplay(), display);

    canvas.setPreviewMode (false);
    EXPECT_FALSE (rig.design->isTimerRunning());
}

TEST (VSpectrumAnalyzerDesign, MapsMinus100DecibelsToTheBottomAndZeroToTheTop)
{
    Rig rig;
    rig.canvasRig.canvas->setTestMode (true);

    struct Case { float db; float value; };
    // The value is (dB + 100) / 100, so -50 gives 0.5. It is not clamped at the top: 6 dB gives
    // 1.06.
    for (const auto& c : { Case { -100.0f, 0.0f }, Case { 0.0f, 1.0f }, Case { -50.0f, 0.5f }, Case { 6.0f, 1.06f } })
    {
        SCOPED_TRACE (c.db);
        // All bins hold the same level, so interpolation between them cannot affect the result.
        rig.hub.spectrum.magnitudes.assign (1024, c.db);
        rig.hub.spectrum.ready = true;
        // The tick is called directly, so the check does not depend on the timer's timing.
        rig.design->timerCallback();

        for (const auto v : rig.points())
            ASSERT_NEAR (v, c.value, 1.0e-5f);

        // The tick uses up the block, which is why each case sets ready again.
        EXPECT_FALSE (rig.hub.spectrum.ready);
    }

    // Between two bins the magnitude is interpolated: with 256 bins, point 1 lies half way
    // between bins 0 and 1.
    rig.hub.spectrum.fftSize = 512;
    rig.hub.spectrum.magnitudes.assign (256, -100.0f);
    rig.hub.spectrum.magnitudes[1] = 0.0f;
    rig.hub.spectrum.ready = true;
    rig.design->timerCallback();
    EXPECT_NEAR (rig.points()[0], 0.0f, 1.0e-5f);
    EXPECT_NEAR (rig.points()[1], 0.5f, 1.0e-5f);
    // Point 2 falls exactly on bin 1, whose 0 dB maps to 1.
    EXPECT_NEAR (rig.points()[2], 1.0f, 1.0e-5f);
}

TEST (VSpectrumAnalyzerDesign, FillsAsManyPointsAsTheAnalysisHasBins)
{
    struct Case { int fftSize; int filled; };
    // A size of 2048 has 1024 bins and fills 512 points; a size of 512 has 256 bins and fills just
    // 256.
    const Case cases[] = { { 2048, 512 }, { 512, 256 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fftSize);
        // A new rig for each case, since points left from the 2048 run would be counted in the 512
        // run.
        Rig rig;
        rig.canvasRig.canvas->setPreviewMode (true);
        rig.hub.spectrum.fftSize = c.fftSize;
        // 0 dB maps to 1, so a filled point is told from an empty one by the 0.5 threshold below.
        rig.hub.spectrum.magnitudes.assign ((size_t) c.fftSize / 2, 0.0f);
        rig.design->timerCallback();

        int filled = 0;

        for (const auto v : rig.points())
            filled += v > 0.5f ? 1 : 0;

        EXPECT_EQ (filled, c.filled);

        Velmora::Testing::saveImage (pictureOf (*rig.canvasRig.canvas).getClippedImage ({ 90, 90, 320, 140 }),
                                     "analyzer-live-" + juce::String (c.fftSize) + ".png");
    }
}

TEST (VSpectrumAnalyzerDesign, WithoutANewBlockOrAnEngineTheDisplayKeepsItsValues)
{
    Rig rig;
    rig.canvasRig.canvas->setPreviewMode (true);
    rig.hub.spectrum.magnitudes.assign (1024, -20.0f);
    rig.design->timerCallback();
    // This has to be a copy: auto drops the reference that points() returns, so later ticks cannot
    // change it.
    const auto before = rig.points();

    // If this block were read, the points would fall from 0.8 to 0.1.
    rig.hub.spectrum.magnitudes.assign (1024, -90.0f);
    rig.hub.spectrum.ready = false;
    rig.design->timerCallback();
    EXPECT_EQ (rig.points(), before);

    // With a block ready again, only the missing engine can be what holds the values.
    rig.hub.spectrum.ready = true;
    rig.hub.hasEngine = false;
    rig.design->timerCallback();
    EXPECT_EQ (rig.points(), before);
}
}
