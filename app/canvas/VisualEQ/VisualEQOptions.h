// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace Velmora::GUI
{
    /** What the visual EQ display draws. Stored values: never renumber. */
    enum class EQDisplayMode : int
    {
        Parametric = 0,   ///< response curve and band handles
        Graphic = 1,      ///< graphic-EQ bars
        Both = 2          ///< bars with the curve and handles over them
    };

    /** Every option of one visual EQ display. The design element fills the drawing switches,
        opacities and four of the colours from its node; the rest keep these defaults. */
    struct VisualEQOptions
    {
        EQDisplayMode displayMode = EQDisplayMode::Parametric;
        bool showSpectrum = true;
        bool showPreEQSpectrum = false;
        bool showPostEQSpectrum = true;
        float spectrumOpacity = 0.5f;
        bool showSpectrogram = false;
        float spectrogramOpacity = 0.3f;
        bool enableGlow = true;
        float glowIntensity = 0.6f;
        bool enableGradientFill = true;
        float gradientOpacity = 0.3f;
        bool enableAnimations = true;
        float animationSpeed = 1.0f;

        juce::Colour backgroundColour { 0xff1a1a2e };
        juce::Colour gridColour { 0xff2a2a4e };
        juce::Colour curveColour { 0xff00d4ff };
        juce::Colour curveGlowColour { 0x8000d4ff };
        juce::Colour spectrumColour { 0xff4ecdc4 };
        juce::Colour spectrumFillColour { 0x404ecdc4 };
        juce::Colour nodeColour { 0xffffffff };
        juce::Colour nodeActiveColour { 0xff00d4ff };
        juce::Colour textColour { 0xffaaaaaa };
        juce::Colour gradientTopColour { 0x6000d4ff };
        juce::Colour gradientBottomColour { 0x0000d4ff };

        float minFrequency = 20.0f;    ///< Hz
        float maxFrequency = 20000.0f; ///< Hz
        float minDB = -24.0f;
        float maxDB = 24.0f;

        bool showGrid = true;
        bool showFrequencyLabels = true;
        bool showDBLabels = true;
    };

    /** The mapping between the plotting area of a display and frequency (logarithmic) and
        level (linear). Pure value type: the display and its OpenGL renderer share it. */
    struct VisualEQScale
    {
        juce::Rectangle<float> area;   ///< the plotting area, in component pixels
        float minFrequency = 20.0f, maxFrequency = 20000.0f;
        float minDB = -24.0f, maxDB = 24.0f;

        /** The frequencies (Hz) of the vertical grid lines, those inside the range drawn. */
        static constexpr float gridFrequencies[] = { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };

        static VisualEQScale of (const VisualEQOptions& options, juce::Rectangle<float> plottingArea) noexcept
        {
            return { plottingArea, options.minFrequency, options.maxFrequency, options.minDB, options.maxDB };
        }

        /** Frequencies outside the range map to the area's left or right edge. */
        float frequencyToX (float frequencyHz) const noexcept
        {
            const auto f = juce::jlimit (minFrequency, maxFrequency, frequencyHz);
            return area.getX() + (std::log10 (f) - std::log10 (minFrequency))
                                     / (std::log10 (maxFrequency) - std::log10 (minFrequency)) * area.getWidth();
        }

        /** Not limited to the range. */
        float xToFrequency (float x) const noexcept
        {
            return std::pow (10.0f, std::log10 (minFrequency)
                                        + (x - area.getX()) / area.getWidth() * (std::log10 (maxFrequency) - std::log10 (minFrequency)));
        }

        /** Not limited to the range. */
        float dbToY (float db) const noexcept
        {
            return area.getBottom() - (db - minDB) / (maxDB - minDB) * area.getHeight();
        }

        float yToDB (float y) const noexcept
        {
            return minDB + (area.getBottom() - y) / area.getHeight() * (maxDB - minDB);
        }
    };

    /** One draggable band handle of the display. */
    struct EQBandNode
    {
        int bandIndex = -1;
        juce::Point<float> position;   ///< component pixels
        bool isHovered = false;
        bool isDragging = false;
        float nodeRadius = 8.0f;

        /** A point within the radius plus 4 px hits the handle. */
        bool isHitBy (juce::Point<float> point) const noexcept
        {
            return point.getDistanceFrom (position) <= nodeRadius + 4.0f;
        }
    };
}
