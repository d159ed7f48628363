// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/DesktopMouse.h"
#include "Support/ImageFiles.h"

#include "canvas/VisualEQ/VisualEQComponentGL.h"

#include "DSP/VisualEQProcessor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>

namespace VisualEQOpenGLTests
{
using namespace Velmora::GUI;
using Velmora::DSP::EQBandParameters;
using Velmora::DSP::EQBandType;

namespace
{
    /** True when the X display offers GLX, without which no OpenGL context can exist. */
    bool displayHasGlx()
    {
        // A null name means the display given by the DISPLAY variable. Where none can be opened,
        // the answer is the same as for a display without GLX.
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        // The call writes its codes through these pointers, so they have to be there although just
        // the result is used.
        int opcode = 0, event = 0, error = 0;
        const auto found = XQueryExtension (display, "GLX", &opcode, &event, &error) != 0;
        XCloseDisplay (display);
        return found;
    }

    // Leaves the curve and handles on a plain background, so that single pixels can be compared
    // with the option colours. The test uses it both to set up the display and to know what to
    // expect.
    VisualEQOptions plainOptions()
    {
        VisualEQOptions options;
        options.showSpectrum = false;
        options.showGrid = false;
        options.enableGlow = false;
        options.enableGradientFill = false;
        return options;
    }

    // Compares red, green and blue separately and ignores alpha. The 8-bit values are widened to
    // int before the subtraction, so a darker first colour gives a negative number and doesn't
    // wrap.
    bool isNear (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST (VisualEQOpenGLRenderer, BuildsItsFrameFromTheDisplay)
{
    VisualEQComponent display;
    VisualEQOpenGLRenderer renderer (display);
    VisualEQOpenGLRenderer::Frame frame;

    // Narrower than one device pixel: nothing to draw.
    EXPECT_FALSE (renderer.buildFrame (frame, 1.0));
    display.setSize (400, 200);
    // 400 * 0.001 is 0.4 of a device pixel, so a display that has a size can still be too small to
    // draw.
    EXPECT_FALSE (renderer.buildFrame (frame, 0.001));

    // No EQ, or an EQ without bands: the grid only, no curve and no handles.
    ASSERT_TRUE (renderer.buildFrame (frame, 2.0));
    EXPECT_EQ (frame.width, 800);
    EXPECT_EQ (frame.height, 400);
    // Nine lines each way, with two end points of x and y per line, make 72 floats.
    EXPECT_EQ (frame.gridLines.size(), (size_t) (9 + 9) * 4);
    EXPECT_FALSE (frame.hasCurve);
    EXPECT_FALSE (frame.hasSpectrum);

    Velmora::DSP::VisualEQProcessor processor;
    display.setParametricEQ (&processor.getParametricEQ());
    display.setSpectrumAnalyzer (&processor.getPostAnalyzer());
    ASSERT_TRUE (renderer.buildFrame (frame, 1.0));
    EXPECT_FALSE (frame.hasCurve);
    EXPECT_TRUE (frame.handleCentres.empty());
    // The spectrum needs just an analyzer; it is there although the EQ has no bands.
    EXPECT_TRUE (frame.hasSpectrum);
    EXPECT_EQ (frame.spectrumPoints.size(), 1024u);

    // A flat band: the curve lies on the 0 dB line; the handle sits at the band.
    processor.getParametricEQ().addBand ({ true, EQBandType::Bell, 1000.0, 0.0, 1.0 });
    auto options = display.getOptions();
    // An opacity of 0 drops the fill under the spectrum from the frame.
    options.spectrumOpacity = 0.0f;
    display.setOptions (options);
    ASSERT_TRUE (renderer.buildFrame (frame, 1.0));
    ASSERT_TRUE (frame.hasCurve);
    EXPECT_FALSE (frame.hasSpectrumFill);
    ASSERT_EQ (frame.curvePoints.size(), 1024u);

    // OpenGL's y runs from 1 at the top to -1 at the bottom, while the display counts pixels
    // downwards. With a height of 200, pixel 0 becomes 1, 100 becomes 0 and 200 becomes -1.
    const auto zeroY = 1.0f - display.dbToY (0.0f) / 200.0f * 2.0f;

    // The odd entries are the y values, and i / 2 gives the number of the point.
    for (size_t i = 1; i < frame.curvePoints.size(); i += 2)
        ASSERT_NEAR (frame.curvePoints[i], zeroY, 1.0e-5f) << "point " << i / 2;

    EXPECT_FLOAT_EQ (frame.curvePoints.front(), display.frequencyToX (20.0f) / 200.0f - 1.0f);
    ASSERT_EQ (frame.handleCentres.size(), 2u);
    EXPECT_NEAR (frame.handleCentres[0], display.frequencyToX (1000.0f) / 200.0f - 1.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (frame.handleRadius, 8.0f / 400.0f);
}

TEST (VisualEQComponentGL, DrawsFramesOnTheDesktopThroughOpenGL)
{
    if (! displayHasGlx())
        GTEST_SKIP() << "the X display offers no GLX, so no OpenGL context can be made here";

    // Declared before the display, which keeps a pointer to it, and so destroyed after it.
    Velmora::DSP::ParametricEQ eq;
    eq.addBand ({ true, EQBandType::Bell, 1000.0, 0.0, 1.0 });

    VisualEQComponentGL display;
    display.setOptions (plainOptions());
    display.setParametricEQ (&eq);

    std::vector<juce::uint8> pixels;
    int width = 0, height = 0;
    std::atomic<bool> captured { false };

    // Called while the frame's OpenGL context is current, which reading pixels requires. Later
    // frames return at once, so the buffer isn't written again while the test reads it.
    display.getRenderer().onFrameDrawn = [&] (int w, int h)
    {
        if (captured.load())
            return;

        pixels.resize ((size_t) (w * h * 4));
        // Rows without padding, as the buffer size and the index arithmetic further down assume.
        juce::gl::glPixelStorei (juce::gl::GL_PACK_ALIGNMENT, 1);
        juce::gl::glReadPixels (0, 0, w, h, juce::gl::GL_RGBA, juce::gl::GL_UNSIGNED_BYTE, pixels.data());
        width = w;
        height = h;
        // Set last: the test reads the pixels and the size after seeing this flag, so they must be
        // complete by then.
        captured = true;
    };

    {
        // The window lives in this block alone. OpenGL is switched off before it closes, and the
        // checks that follow need neither.
        DesignerTests::DesktopMouse window (display, 400, 200);
        display.enableOpenGL();
        EXPECT_TRUE (display.isOpenGLEnabled());
        EXPECT_TRUE (AppTests::pumpUntil ([&] { return captured.load(); }, 20000)) << "no OpenGL frame was drawn";
        display.disableOpenGL();
    }

    EXPECT_FALSE (display.isOpenGLEnabled());
    ASSERT_TRUE (captured.load());
    ASSERT_GT (width, 0);
    ASSERT_GT (height, 0);
    EXPECT_GE (display.getRenderer().getNumFramesDrawn(), 1);

    // Rows come bottom first from OpenGL.
    juce::Image frame (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // In a frame of 400 by 200, the top row of the image, y = 0, comes from row 199 of the
            // buffer.
            const auto* p = pixels.data() + ((size_t) (height - 1 - y) * (size_t) width + (size_t) x) * 4;
            frame.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2]));
        }

    // Saved ahead of the colour checks, so there is a picture to look at when one of them fails.
    Velmora::Testing::saveImage (frame, "visual-eq-opengl-frame.png");

    // The frame may have more pixels than the display has units. A frame 800 wide gives 2, and
    // positions from the display are multiplied by it.
    const auto scale = (float) width / 400.0f;
    const auto options = plainOptions();
    EXPECT_TRUE (isNear (frame.getPixelAt (width / 2, (int) (5 * scale)), options.backgroundColour, 3));
    EXPECT_TRUE (isNear (frame.getPixelAt (width / 2, height - 2), options.backgroundColour, 3));

    // Well away from the handle at 1 kHz, the curve crosses each column at the 0 dB line.
    const auto zeroRow = (int) (display.dbToY (0.0f) * scale);

    for (const auto frequency : { 40.0f, 100.0f, 6000.0f })
    {
        const auto x = (int) (display.frequencyToX (frequency) * scale);
        auto found = false;

        // Three rows either side allow for rounding and the line's thickness. The colour tolerance
        // is wide too, 60 against 3 for the background, as a thin line can blend with what is
        // behind it.
        for (int y = zeroRow - 3; y <= zeroRow + 3 && ! found; ++y)
            found = isNear (frame.getPixelAt (x, y), options.curveColour, 60);

        EXPECT_TRUE (found) << "no curve near the 0 dB line at " << frequency << " Hz";
        // Background 30 units above the line shows that the match came from a curve and not from a
        // column filled with its colour.
        EXPECT_TRUE (isNear (frame.getPixelAt (x, zeroRow - (int) (30 * scale)), options.backgroundColour, 3)) << frequency << " Hz";
    }
}
}
