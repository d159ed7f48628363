// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/VisualEQ/VisualEQOpenGLRenderer.h"

#include "DSP/EQResponse.h"

#include <array>
#include <cmath>

namespace Velmora::GUI
{
namespace
{
    // Turns the display's published state into coordinates and colours, then draws them with
    // immediate-mode OpenGL. On each repaint, renderOpenGL has buildFrame copy the options, band
    // list and spectrum levels under the display's frame lock; the conversion to normalised device
    // coordinates happens after the lock is released, and drawFrame works from the result alone.
    // The member frame is reused between repaints and so belongs to the drawing thread. Detaching
    // stops that thread before the renderer goes away.
    constexpr int numPoints = VisualEQComponent::numCurvePoints;
    constexpr int circleSegments = 16;

    // Replaces the colour's own alpha with the given one; a caller that wants the stored alpha
    // passes it back in, as the grid does.
    VisualEQOpenGLRenderer::Rgba rgb (juce::Colour c, float alpha) noexcept
    {
        return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), alpha };
    }

    const std::array<float, numPoints>& fixedFrequencies()
    {
        // Built once, on the first call. Initialisation of a function-local static is thread-safe,
        // which matters because buildFrame may run on any thread.
        static const auto table = []
        {
            std::array<float, numPoints> f {};

            for (int i = 0; i < numPoints; ++i)
                f[(size_t) i] = VisualEQOpenGLRenderer::pointFrequency (i);

            return f;
        }();

        return table;
    }

    void colour (const VisualEQOpenGLRenderer::Rgba& c) { juce::gl::glColor4f (c.r, c.g, c.b, c.a); }

    void vertices (const std::vector<float>& xy)
    {
        for (size_t i = 0; i + 1 < xy.size(); i += 2)
            juce::gl::glVertex2f (xy[i], xy[i + 1]);
    }

    void circle (float cx, float cy, float radius, unsigned int mode)
    {
        using namespace juce::gl;
        glBegin (mode);

        // The inclusive bound emits 17 vertices for 16 segments: the last repeats the first, so a
        // triangle fan closes without a missing wedge.
        for (int j = 0; j <= circleSegments; ++j)
        {
            const auto angle = (float) j * juce::MathConstants<float>::twoPi / (float) circleSegments;
            glVertex2f (cx + radius * std::cos (angle), cy + radius * std::sin (angle));
        }

        glEnd();
    }
}

VisualEQOpenGLRenderer::VisualEQOpenGLRenderer (VisualEQComponent& ownerDisplay)
    : owner (ownerDisplay)
{
    // buildFrame empties these vectors with clear, which keeps their capacity, so later frames
    // reuse the storage.
    frame.gridLines.reserve (64);
    frame.spectrumPoints.reserve (2 * numPoints);
    frame.curvePoints.reserve (2 * numPoints);
    frame.handleCentres.reserve (2 * Velmora::DSP::ParametricEQ::MaxBands);
}

VisualEQOpenGLRenderer::~VisualEQOpenGLRenderer()
{
    detachFromContext();
}

void VisualEQOpenGLRenderer::attachTo (juce::OpenGLContext& newContext)
{
    context = &newContext;
    newContext.setRenderer (this);
    newContext.setContinuousRepainting (true);
    newContext.setComponentPaintingEnabled (false);
}

void VisualEQOpenGLRenderer::detachFromContext()
{
    if (context == nullptr)
        return;

    // The framework lets a renderer go only from a detached context.
    context->detach();
    context->setRenderer (nullptr);
    // renderOpenGL reads this pointer on the drawing thread, so it is cleared only after detaching
    // has ended that thread.
    context = nullptr;
}

float VisualEQOpenGLRenderer::pointFrequency (int index) noexcept
{
    // Equal ratios between neighbours give even spacing on a logarithmic axis: index 0 gives 20
    // Hz, index 511 gives 20 * 1000 = 20000 Hz.
    return 20.0f * std::pow (1000.0f, (float) index / (float) (numPoints - 1));
}

//==============================================================================
bool VisualEQOpenGLRenderer::buildFrame (Frame& out, double renderingScale) const
{
    VisualEQComponent::FrameState state;
    Velmora::DSP::ParametricEQ::Snapshot bands;
    std::array<float, numPoints> levels {};
    auto hasBands = false, hasLevels = false;

    // Everything the frame reads of the display and its DSP objects, in one visit: the objects
    // cannot be unbound meanwhile.
    owner.readFrameState ([&] (const VisualEQComponent::FrameState& published)
    {
        // This also copies the EQ and analyser pointers, but they are guaranteed bound only during
        // this visit; use them through `published` here and never through `state` afterwards.
        state = published;

        if (published.parametricEQ != nullptr)
        {
            bands = published.parametricEQ->getSnapshot();
            hasBands = bands.numBands > 0;
        }

        if (published.options.showSpectrum && published.outputAnalyzer != nullptr)
        {
            // Must happen inside the visit because it reads the analyser itself. The response
            // curve is computed later, from the copied bands, to keep the lock short.
            published.outputAnalyzer->getLogMagnitudes (levels.data(), fixedFrequencies().data(), numPoints);
            hasLevels = true;
        }
    });

    // Truncates to whole device pixels: a width of 801 at scale 1.5 gives 1201.
    out.width = (int) (state.width * renderingScale);
    out.height = (int) (state.height * renderingScale);

    // Also protects the divisions by w and h below from a zero-sized display.
    if (out.width < 1 || out.height < 1)
        return false;

    const auto& o = state.options;
    const auto& scale = state.scale;
    const auto w = (float) state.width, h = (float) state.height;
    // Component pixels become -1 to 1: with w = 800, x = 200 gives -0.5. For y the direction
    // flips, since OpenGL's axis points up: with h = 400, y = 100 gives 0.5.
    const auto toX = [&] (float f) { return scale.frequencyToX (f) / w * 2.0f - 1.0f; };
    const auto toY = [&] (float db) { return 1.0f - scale.dbToY (db) / h * 2.0f; };

    out.background = rgb (o.backgroundColour, 1.0f);

    out.hasGrid = o.showGrid;
    out.grid = rgb (o.gridColour, o.gridColour.getFloatAlpha());
    out.gridLines.clear();

    if (o.showGrid)
    {
        for (auto f : VisualEQScale::gridFrequencies)
            if (f >= o.minFrequency && f <= o.maxFrequency)
                out.gridLines.insert (out.gridLines.end(), { toX (f), -1.0f, toX (f), 1.0f });

        // Lines are counted from minDB, not from 0 dB: -24 to 24 gives nine lines, while a minimum
        // of -20 would give -20, -14, -8 and so on.
        for (auto db = o.minDB; db <= o.maxDB; db += 6.0f)
            out.gridLines.insert (out.gridLines.end(), { -1.0f, toY (db), 1.0f, toY (db) });
    }

    out.hasSpectrum = hasLevels;
    out.spectrumLine = rgb (o.spectrumColour, o.spectrumOpacity);
    out.spectrumFill = rgb (o.spectrumFillColour, o.spectrumOpacity * 0.5f);
    out.hasSpectrumFill = o.spectrumOpacity > 0.0f;
    out.spectrumPoints.clear();

    // The points ignore the display's range, so with a minimum of 100 Hz those below it all land
    // on the plotting area's left edge.
    if (hasLevels)
        for (int i = 0; i < numPoints; ++i)
            out.spectrumPoints.insert (out.spectrumPoints.end(), { toX (pointFrequency (i)), toY (levels[(size_t) i]) });

    out.hasCurve = hasBands;
    out.hasGlow = o.enableGlow;
    out.hasGradient = o.enableGradientFill;
    out.glow = rgb (o.curveGlowColour, 1.0f);
    out.glowIntensity = o.glowIntensity;
    out.curve = rgb (o.curveColour, 1.0f);
    out.gradientTop = rgb (o.gradientTopColour, o.gradientOpacity);
    out.gradientBottom = rgb (o.gradientBottomColour, o.gradientOpacity);
    out.gradientOpacity = o.gradientOpacity;
    out.nodeColour = rgb (o.nodeColour, 1.0f);
    out.nodeActiveColour = rgb (o.nodeActiveColour, 0.3f);
    out.curvePoints.clear();
    out.handleCentres.clear();
    out.handleRadius = 8.0f / w;

    if (hasBands)
    {
        for (int i = 0; i < numPoints; ++i)
        {
            const auto f = pointFrequency (i);
            // Curve and handles come from the same snapshot, so a band edited meanwhile cannot
            // make them disagree within a frame.
            const auto db = (float) Velmora::DSP::EQResponse::magnitudeDb (bands.bands.data(), bands.numBands, bands.sampleRate, f);
            out.curvePoints.insert (out.curvePoints.end(), { toX (f), toY (db) });
        }

        // A handle sits at its band's own gain, not at the summed response, so the curve may pass
        // beside it where bands overlap.
        for (int i = 0; i < bands.numBands; ++i)
            out.handleCentres.insert (out.handleCentres.end(), { toX ((float) bands.bands[(size_t) i].frequency),
                                                                 toY ((float) bands.bands[(size_t) i].gain) });
    }

    return true;
}

//==============================================================================
void VisualEQOpenGLRenderer::renderOpenGL()
{
    const auto renderingScale = context != nullptr ? context->getRenderingScale() : 1.0;

    // A display too small to draw leaves the frame count unchanged and does not call onFrameDrawn.
    if (! buildFrame (frame, renderingScale))
        return;

    drawFrame (frame);
    // Counted before the callback, so a callback that reads the count already finds this frame
    // included.
    ++framesDrawn;

    if (onFrameDrawn)
        onFrameDrawn (frame.width, frame.height);
}

void VisualEQOpenGLRenderer::drawFrame (const Frame& f) const
{
    using namespace juce::gl;

    // Identity matrices let the frame's normalised coordinates reach the viewport unchanged.
    glViewport (0, 0, f.width, f.height);
    glMatrixMode (GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode (GL_MODELVIEW);
    glLoadIdentity();

    glClearColor (f.background.r, f.background.g, f.background.b, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The grid keeps the line width the previous frame left.
    if (f.hasGrid)
    {
        colour (f.grid);
        glBegin (GL_LINES);
        vertices (f.gridLines);
        glEnd();
    }

    // Four floats are two points, the least that makes a line segment.
    if (f.hasSpectrum && f.spectrumPoints.size() >= 4)
    {
        colour (f.spectrumLine);
        glLineWidth (2.0f);
        glBegin (GL_LINE_STRIP);
        vertices (f.spectrumPoints);
        glEnd();

        if (f.hasSpectrumFill)
        {
            colour (f.spectrumFill);
            glBegin (GL_TRIANGLE_FAN);
            glVertex2f (f.spectrumPoints.front(), -1.0f);
            vertices (f.spectrumPoints);
            // The x of the last point: with 512 points, element 1022 of 1024.
            glVertex2f (f.spectrumPoints[f.spectrumPoints.size() - 2], -1.0f);
            glEnd();
        }
    }

    if (f.hasCurve && f.curvePoints.size() >= 4)
    {
        if (f.hasGlow)
        {
            // Widest and faintest first, so the brighter, narrower passes build up towards the
            // centre. At intensity 0.6, pass 4 is 14.5 wide with alpha 0.12 and pass 1 is 5.5 wide
            // with alpha 0.48.
            for (int pass = 4; pass >= 1; --pass)
            {
                glLineWidth (2.5f + 3.0f * (float) pass);
                colour ({ f.glow.r, f.glow.g, f.glow.b, f.glowIntensity * (1.0f - (float) pass / 5.0f) });
                glBegin (GL_LINE_STRIP);
                vertices (f.curvePoints);
                glEnd();
            }
        }

        if (f.hasGradient)
        {
            const auto count = f.curvePoints.size() / 2;
            Rgba last;
            glBegin (GL_TRIANGLE_FAN);

            for (size_t k = 0; k < count; ++k)
            {
                const auto t = (float) k / (float) count;
                last = { f.gradientTop.r + (f.gradientBottom.r - f.gradientTop.r) * t,
                         f.gradientTop.g + (f.gradientBottom.g - f.gradientTop.g) * t,
                         f.gradientTop.b + (f.gradientBottom.b - f.gradientTop.b) * t,
                         f.gradientOpacity };
                colour (last);
                glVertex2f (f.curvePoints[2 * k], f.curvePoints[2 * k + 1]);
            }

            colour (last);
            glVertex2f (f.curvePoints[f.curvePoints.size() - 2], -1.0f);
            glVertex2f (f.curvePoints.front(), -1.0f);
            glEnd();
        }

        // Line width is persistent GL state; without this the curve would inherit the last glow
        // pass's 5.5.
        glLineWidth (2.5f);
        colour (f.curve);
        glBegin (GL_LINE_STRIP);
        vertices (f.curvePoints);
        glEnd();

        for (size_t i = 0; i + 1 < f.handleCentres.size(); i += 2)
        {
            const auto cx = f.handleCentres[i], cy = f.handleCentres[i + 1];

            if (f.hasGlow)
            {
                colour (f.nodeActiveColour);
                // The translucent halo, twice the handle's radius, goes down before the disc so
                // that it does not tint it.
                circle (cx, cy, 2.0f * f.handleRadius, GL_TRIANGLE_FAN);
            }

            colour (f.nodeColour);
            circle (cx, cy, f.handleRadius, GL_TRIANGLE_FAN);
            // An outline in the background colour keeps the handle distinct from the curve beneath
            // it.
            colour (f.background);
            glLineWidth (2.0f);
            circle (cx, cy, f.handleRadius, GL_LINE_LOOP);
        }
    }

    glDisable (GL_BLEND);
}
}
