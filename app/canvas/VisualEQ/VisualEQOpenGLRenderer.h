// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/VisualEQ/VisualEQComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <vector>

namespace Velmora::GUI
{
    /** Draws a visual EQ display through OpenGL every frame: the grid, the output spectrum, the
        response curve and the band handles, with the fixed-function pipeline (the context must
        be a compatibility one, which the framework's default context is). Labels, the input
        spectrum, the spectrogram, the graphic-EQ bars, hover and selection are software-only.

        Threads: `newOpenGLContextCreated`, `renderOpenGL` and `openGLContextClosing` run on the
        framework's OpenGL thread. A frame is built from a copy of the display's published
        state (`VisualEQComponent::readFrameState`) and one reading of the band list, so the
        message thread may change options and bands, and the audio thread run the EQ, while a
        frame is drawn. `attachTo` and `detachFromContext` are for the message thread.
    */
    class VisualEQOpenGLRenderer : public juce::OpenGLRenderer
    {
    public:
        explicit VisualEQOpenGLRenderer (VisualEQComponent& ownerDisplay);
        ~VisualEQOpenGLRenderer() override;

        /** Becomes the context's renderer; the context then repaints continuously and paints no
            components. Call before the context is attached to the display. */
        void attachTo (juce::OpenGLContext& context);

        /** Detaches the context it was attached to (ending its thread) and forgets it. */
        void detachFromContext();

        juce::OpenGLContext* getContext() const noexcept { return context; }

        void newOpenGLContextCreated() override {}
        void renderOpenGL() override;
        void openGLContextClosing() override {}

        //==============================================================================
        /** A colour as the GL calls take it. */
        struct Rgba { float r = 0, g = 0, b = 0, a = 1; };

        /** One frame in normalised device coordinates, as `renderOpenGL` draws it. */
        struct Frame
        {
            int width = 0, height = 0;       ///< device pixels
            Rgba background;

            bool hasGrid = false;
            Rgba grid;
            std::vector<float> gridLines;     ///< x0, y0, x1, y1 per segment

            bool hasSpectrum = false;
            Rgba spectrumLine, spectrumFill;
            bool hasSpectrumFill = false;
            std::vector<float> spectrumPoints; ///< x, y per point

            bool hasCurve = false;            ///< also: the handles are drawn
            bool hasGlow = false, hasGradient = false;
            Rgba glow, curve, gradientTop, gradientBottom, nodeColour, nodeActiveColour;
            float glowIntensity = 0.6f, gradientOpacity = 0.3f;
            std::vector<float> curvePoints;    ///< x, y per point
            std::vector<float> handleCentres;  ///< x, y per band
            float handleRadius = 0.0f;
        };

        /** Any thread. Fills `frame` from the display as it is now, at `renderingScale` device
            pixels per component pixel. False (and nothing to draw) when the display is smaller
            than one device pixel either way. */
        bool buildFrame (Frame& frame, double renderingScale) const;

        /** The frequencies of the curve and spectrum points: 20 Hz to 20 kHz in 512 steps,
            whatever the display's own range. */
        static float pointFrequency (int index) noexcept;

        /** OpenGL thread, after a frame is drawn and before it is shown, with its size in device
            pixels: the frame can be read back here. */
        std::function<void (int width, int height)> onFrameDrawn;

        /** Frames drawn since construction; any thread. */
        int getNumFramesDrawn() const noexcept { return framesDrawn.load(); }

    private:
        void drawFrame (const Frame&) const;

        VisualEQComponent& owner;
        juce::OpenGLContext* context = nullptr;
        Frame frame;   ///< OpenGL thread: reused, so drawing allocates nothing once warmed up
        std::atomic<int> framesDrawn { 0 };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQOpenGLRenderer)
    };
}
