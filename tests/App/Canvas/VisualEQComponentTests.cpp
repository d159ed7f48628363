// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/DesktopMouse.h"
#include "Support/ImageFiles.h"

#include "canvas/VisualEQ/VisualEQComponent.h"

#include "DSP/EQResponse.h"
#include "DSP/VisualEQProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace VisualEQComponentTests
{
using namespace Velmora::GUI;
using Velmora::DSP::EQBandParameters;
using Velmora::DSP::EQBandType;

namespace
{
    // Shorthand for the most common band here; the other types are written out with the fields in
    // this same order.
    EQBandParameters bell (double frequency, double gain, double q = 1.0)
    {
        return { true, EQBandType::Bell, frequency, gain, q };
    }

    /** A display on the desktop, bound to the visual EQ processor of its own. */
    struct Display
    {
        explicit Display (int width = 400, int height = 200)
        {
            // Prepared before anything is bound, at the rate and block size that the spectrum test
            // later feeds. The mouse comes last because it puts the fully bound display on the
            // desktop.
            processor.prepare (48000.0, 256);
            display.setParametricEQ (&processor.getParametricEQ());
            display.setGraphicEQ (&processor.getGraphicEQ());
            display.setSpectrumAnalyzer (&processor.getPostAnalyzer());
            display.setPreEQAnalyzer (&processor.getPreAnalyzer());
            mouse = std::make_unique<DesignerTests::DesktopMouse> (display, width, height);
        }

        Velmora::DSP::ParametricEQ& eq() { return processor.getParametricEQ(); }

        // The order of these members matters. They are destroyed from the last to the first, so
        // the mouse goes before the display it works on, and the display before the processor
        // whose equalisers and analysers it points to.
        Velmora::DSP::VisualEQProcessor processor;
        VisualEQComponent display;
        std::unique_ptr<DesignerTests::DesktopMouse> mouse;
    };

    /** A display that counts its paints. */
    struct CountingDisplay final : VisualEQComponent
    {
        // Counts first and then paints as usual, so the count covers whatever caused the repaint.
        void paint (juce::Graphics& g) override
        {
            ++paints;
            VisualEQComponent::paint (g);
        }

        int paints = 0;
    };

    // Compares red, green and blue separately and ignores alpha. The channels are promoted to int
    // before subtracting, so a negative difference does not wrap around.
    bool isNear (juce::Colour a, juce::Colour b, int tolerance = 40)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST (VisualEQComponent, MapsFrequencyAndLevelOntoItsPlottingArea)
{
    VisualEQComponent display;
    display.setSize (400, 200);
    // The margins are 40 on the left for the dB labels, 25 at the bottom for the frequency labels,
    // and 10 on the other two sides: 400 - 50 = 350 and 200 - 35 = 165.
    EXPECT_EQ (display.getDisplayArea(), juce::Rectangle<float> (40.0f, 10.0f, 350.0f, 165.0f));

    // The tolerance grows with the frequency: 0.002 Hz at 20 Hz, 2 Hz at 20 kHz.
    for (const auto f : { 20.0f, 63.0f, 1000.0f, 12345.0f, 20000.0f })
        EXPECT_NEAR (display.xToFrequency (display.frequencyToX (f)), f, f * 1.0e-4f) << f << " Hz";

    for (const auto db : { -24.0f, -6.5f, 0.0f, 7.25f, 24.0f })
        EXPECT_NEAR (display.yToDB (display.dbToY (db)), db, 1.0e-4f) << db << " dB";

    // Outside the range a frequency sits on the edge; levels are not limited.
    EXPECT_FLOAT_EQ (display.frequencyToX (5.0f), 40.0f);
    EXPECT_FLOAT_EQ (display.frequencyToX (20000.0f), 390.0f);
    EXPECT_FLOAT_EQ (display.frequencyToX (96000.0f), 390.0f);
    // Zero dB lies halfway down the area, 10 + 165 / 2 = 92.5.
    EXPECT_FLOAT_EQ (display.dbToY (0.0f), 92.5f);
    // The area spans 48 dB, so +48 dB lies 24 dB, or half its height, above the top edge, at
    // -72.5.
    EXPECT_FLOAT_EQ (display.dbToY (48.0f), 10.0f - 165.0f / 2.0f);

    // Without labels the margins shrink; a display smaller than its margins has an empty area.
    auto options = display.getOptions();
    options.showDBLabels = false;
    options.showFrequencyLabels = false;
    display.setOptions (options);
    // The component's size has not changed, so the layout is requested directly to apply the new
    // margins.
    display.resized();
    EXPECT_EQ (display.getDisplayArea(), juce::Rectangle<float> (10.0f, 10.0f, 380.0f, 180.0f));

    // Margins of 20 in each direction would leave -5 by -8 here.
    display.setSize (15, 12);
    EXPECT_TRUE (display.getDisplayArea().isEmpty());
    // isEmpty() is also true for negative sizes, so width and height are checked on their own.
    EXPECT_GE (display.getDisplayArea().getWidth(), 0.0f);
    EXPECT_GE (display.getDisplayArea().getHeight(), 0.0f);

    // The curve frequencies run from the bottom to the top of the range.
    EXPECT_FLOAT_EQ (display.getCurveFrequencies().front(), 20.0f);
    EXPECT_NEAR (display.getCurveFrequencies().back(), 20000.0f, 0.01f);
}

TEST (VisualEQComponent, DraggingAHandleMovesItsBandWithinTheRange)
{
    Display d;
    d.eq().addBand (bell (1000.0, 0.0));
    d.eq().addBand (bell (5000.0, 3.0));
    // Builds the handles from the bands. It has to run after the bands are added and before
    // getNodes() is read.
    d.display.updateNodes();

    ASSERT_EQ (d.display.getNodes().size(), 2u);
    const auto& handle = d.display.getNodes()[0];
    EXPECT_FLOAT_EQ (handle.position.x, d.display.frequencyToX (1000.0f));
    EXPECT_FLOAT_EQ (handle.position.y, d.display.dbToY (0.0f));

    std::vector<std::pair<int, EQBandParameters>> changes;
    int selected = -1;
    // Records every report in order, so the number of changes can be checked as well as the last
    // one.
    d.display.onBandChanged = [&] (int index, EQBandParameters p) { changes.emplace_back (index, p); };
    d.display.onBandSelected = [&] (int index) { selected = index; };

    // Below 20 Hz and above +24 dB the band pins at the limits.
    d.mouse->drag (d.display, handle.position, { { 200.0f, 50.0f }, { 2.0f, -30.0f } });

    EXPECT_EQ (selected, 0);
    EXPECT_EQ (d.display.getSelectedNodeIndex(), 0);
    const auto band = d.eq().getBandParameters (0);
    // The last drag point, (2, -30), is left of the area's edge at 40 and above its top at 10.
    // Both values must land exactly on their limits, hence the exact comparison.
    EXPECT_DOUBLE_EQ (band.frequency, 20.0);
    EXPECT_DOUBLE_EQ (band.gain, 24.0);
    EXPECT_DOUBLE_EQ (d.eq().getBandParameters (1).frequency, 5000.0);

    // One report for each of the two drag points; the press and the release add none.
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes.back().first, 0);
    EXPECT_EQ (changes.back().second, band);
    // The handle stops at the top left corner of the area and does not follow the mouse outside
    // it.
    EXPECT_EQ (d.display.getNodes()[0].position, juce::Point<float> (40.0f, 10.0f));
    EXPECT_FALSE (d.display.getNodes()[0].isDragging);

    // The curve follows at the next paint.
    d.display.createComponentSnapshot (d.display.getLocalBounds());
    // The first curve point is at 20 Hz, where the band now sits, so it can be compared with the
    // equaliser's own answer.
    EXPECT_NEAR (d.display.getCurveMagnitudes().front(), d.eq().getMagnitudeAtFrequency (20.0), 1.0e-3);
}

TEST (VisualEQComponent, APressOnOverlappingHandlesTakesTheOneOnTop)
{
    Display d;
    d.eq().addBand (bell (2000.0, 6.0));
    d.eq().addBand (bell (2040.0, 6.0));   // drawn after the first, half over it
    d.display.updateNodes();

    const auto under = d.display.getNodes()[0].position;
    // Three pixels to the right of the lower handle's centre, both handles are within reach, and
    // the later band must win.
    d.mouse->move (d.display, under + juce::Point<float> (3.0f, 0.0f));
    EXPECT_EQ (d.display.getHoveredNodeIndex(), 1);

    // Going down 40 pixels lowers the gain by about 40 / 165 * 48 = 11.6 dB. Only the upper band
    // may change.
    d.mouse->drag (d.display, under + juce::Point<float> (3.0f, 0.0f), { d.display.getNodes()[1].position.translated (0.0f, 40.0f) });
    EXPECT_EQ (d.display.getSelectedNodeIndex(), 1);
    EXPECT_DOUBLE_EQ (d.eq().getBandParameters (0).gain, 6.0);
    EXPECT_LT (d.eq().getBandParameters (1).gain, 6.0);

    // A press away from every handle clears the selection; a double click reports the point.
    juce::Point<float> reported;
    d.display.onDoubleClick = [&] (juce::Point<float> frequencyAndGain) { reported = frequencyAndGain; };
    d.mouse->click (d.display, { 60.0f, 150.0f });
    EXPECT_EQ (d.display.getSelectedNodeIndex(), -1);

    // A left button state is a press and an empty one a release, so these four calls make up two
    // clicks at one spot.
    d.mouse->send ({ 60.0f, 150.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    d.mouse->send ({ 60.0f, 150.0f }, {});
    d.mouse->send ({ 60.0f, 150.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    d.mouse->send ({ 60.0f, 150.0f }, {});
    // The reported point carries a frequency in x and a level in dB in y, not pixels.
    EXPECT_NEAR (reported.x, d.display.xToFrequency (60.0f), 0.01f);
    EXPECT_NEAR (reported.y, d.display.yToDB (150.0f), 1.0e-4f);
}

TEST (VisualEQComponent, WithoutBandsTheCurveIsFlatAtZeroAndHasNoHandles)
{
    Display d;
    auto options = d.display.getOptions();
    // Everything that could colour pixels around the zero line is switched off, so what matches
    // the curve's colour there is the curve.
    options.showSpectrum = false;
    options.showGrid = false;
    options.enableGlow = false;
    options.enableGradientFill = false;
    d.display.setOptions (options);

    // Taking the snapshot paints the display, which also brings the curve values read below up to
    // date.
    const auto image = d.display.createComponentSnapshot (d.display.getLocalBounds());
    EXPECT_TRUE (d.display.getNodes().empty());

    for (auto m : d.display.getCurveMagnitudes())
        ASSERT_FLOAT_EQ (m, 0.0f);

    // 92.5 is cut to row 92; the search two rows either way allows for the line's thickness and
    // smoothing.
    const auto zeroRow = (int) d.display.dbToY (0.0f);
    auto curvePixels = 0;

    for (int x = 60; x < 380; x += 10)
        for (int y = zeroRow - 2; y <= zeroRow + 2; ++y)
            if (isNear (image.getPixelAt (x, y), options.curveColour))
            {
                // Leaving the inner loop after the first match counts each column once. The
                // columns 60, 70 and so on up to 370 make 32, so the total below demands an
                // unbroken line.
                ++curvePixels;
                break;
            }

    EXPECT_EQ (curvePixels, 32);
    EXPECT_TRUE (isNear (image.getPixelAt (200, 30), options.backgroundColour, 2));
}

TEST (VisualEQComponent, ShowsBandsAndSpectraTogether)
{
    Display d (520, 260);
    d.eq().addBand ({ true, EQBandType::HighPass, 60.0, 0.0, 0.8 });
    d.eq().addBand (bell (350.0, -5.0, 1.5));
    d.eq().addBand (bell (2500.0, 7.0, 1.2));
    d.eq().addBand ({ true, EQBandType::HighShelf, 9000.0, -4.0, 0.7 });
    d.display.updateNodes();

    auto options = d.display.getOptions();
    // Adds the spectrum before the equaliser, so that both analysers have something to draw.
    options.showPreEQSpectrum = true;
    d.display.setOptions (options);

    // A few loud partials over noise through the processor fill both analysers.
    std::mt19937 rng (3);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    juce::AudioBuffer<float> block (2, 256);
    const double partials[] = { 110.0, 440.0, 1760.0, 5000.0 };

    // 200 blocks of 256 are 51200 samples, a little over one second at 48 kHz.
    for (int b = 0; b < 200; ++b)
    {
        for (int i = 0; i < 256; ++i)
        {
            auto x = noise (rng);

            // The sample position counts on across blocks, so the sines have no jumps at block
            // edges. Together the four partials reach at most 1.0 before noise.
            for (auto f : partials)
                x += 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * (b * 256 + i) / 48000.0);

            block.setSample (0, i, x);
            block.setSample (1, i, x);
        }

        d.processor.processBlock (block);
    }

    // Hovers over the third band's handle, so the screenshot shows it in that state.
    d.mouse->move (d.display, d.display.getNodes()[2].position);
    const auto shot = Velmora::Testing::saveScreenshot (d.display, "visual-eq-display.png");

    // The 2.5 kHz boost peaks above +6 dB, and its handle is drawn where the band is.
    EXPECT_LT (d.display.dbToY ((float) d.eq().getMagnitudeAtFrequency (2500.0)), d.display.dbToY (6.0f));
    // Pixels are whole numbers, so the handle's centre is rounded before its colour is looked up.
    const auto handle = d.display.getNodes()[2].position.toInt();
    EXPECT_TRUE (isNear (shot.getPixelAt (handle.x, handle.y), options.nodeColour, 10));
    EXPECT_EQ (d.display.getHoveredNodeIndex(), 2);
}

TEST (VisualEQComponent, AnimatedItIsDrawnAgainOnlyWhileItShowsASpectrum)
{
    struct Case { const char* name; bool spectrum, spectrogram; bool drawnAgain; };
    // Animation is switched on in all three cases, so only what is shown decides whether the
    // display repaints.
    const Case cases[] = { { "neither shown", false, false, false }, { "spectrum", true, false, true },
                           { "spectrogram", false, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CountingDisplay display;
        auto options = display.getOptions();
        options.enableAnimations = true;
        options.showSpectrum = c.spectrum;
        options.showSpectrogram = c.spectrogram;
        display.setOptions (options);

        DesignerTests::DesktopMouse window (display, 300, 150);
        // The first showing paints in every case, so it is waited for before any counting begins.
        ASSERT_TRUE (AppTests::pumpUntil ([&] { return display.paints > 0; }, 10000)) << "first shown";

        // Paints during five ticks of the animation, however long they take; a late paint of
        // the first showing may fall into the first such window, so a few are watched.
        const auto paintsInFiveTicks = [&display]
        {
            display.paints = 0;
            const auto start = display.getAnimationPhase();
            // Waits for the animation's phase and not for a fixed time, so a slow machine gets a
            // longer window with the same ticks. EXPECT is used because ASSERT cannot return from
            // a lambda that yields a value.
            EXPECT_TRUE (AppTests::pumpUntil ([&] { return display.getAnimationPhase() > start + 0.24f; }, 10000));
            // A repaint is delivered as a message, so the one asked for by the last tick needs
            // this moment to arrive before the count is read.
            AppTests::pumpMessages (50);
            return display.paints;
        };

        auto quietWindows = 0;

        for (int window = 0; window < 4; ++window)
            if (paintsInFiveTicks() == 0)
                ++quietWindows;

        // A display with a spectrum must paint in all four windows. For the still one a single
        // quiet window is enough, since a stray paint may spoil another.
        if (c.drawnAgain)
            EXPECT_EQ (quietWindows, 0);
        else
            EXPECT_GT (quietWindows, 0);
    }
}
}
