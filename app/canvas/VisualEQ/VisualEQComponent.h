// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/VisualEQ/VisualEQOptions.h"

#include "DSP/GraphicEQ.h"
#include "DSP/ParametricEQ.h"
#include "DSP/SpectrumAnalyzer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Velmora::GUI
{
    /** The visual EQ display: the frequency response of a parametric EQ over a logarithmic
        grid, the engine's input and output spectra, a scrolling spectrogram and graphic-EQ
        bars, with one circular handle per band that the user drags to change the band's
        frequency and gain. Drawn in software here; VisualEQComponentGL adds OpenGL.

        It owns no DSP: it holds pointers to the EQs and analysers of the engine's visual EQ
        processor, which its owner binds and which must outlive the display or be unbound
        first.

        A 30 Hz timer advances the glow's animation and draws the display again only while a
        spectrum or the spectrogram is shown (every tick while animated, else only when the
        spectra changed).

        Threads: everything runs on the message thread, except `readFrameState`, which the
        OpenGL renderer calls from its own thread. A drag writes the band through the EQ's own
        thread-safe setter (the audio thread picks the new list up at its next block).
    */
    class VisualEQComponent : public juce::Component,
                              private juce::Timer
    {
    public:
        using BandParameters = Velmora::DSP::EQBandParameters;

        static constexpr int numCurvePoints = 512;

        VisualEQComponent();
        ~VisualEQComponent() override;

        //==============================================================================
        /** Binds the parametric EQ (null to unbind) and rebuilds the handles. */
        void setParametricEQ (Velmora::DSP::ParametricEQ* eq);
        void setGraphicEQ (Velmora::DSP::GraphicEQ* eq);
        /** The output (post-EQ) analyser. */
        void setSpectrumAnalyzer (Velmora::DSP::SpectrumAnalyzer* analyzer);
        /** The input (pre-EQ) analyser. */
        void setPreEQAnalyzer (Velmora::DSP::SpectrumAnalyzer* analyzer);

        Velmora::DSP::ParametricEQ* getParametricEQ() const noexcept { return parametricEQ; }
        Velmora::DSP::GraphicEQ* getGraphicEQ() const noexcept { return graphicEQ; }
        Velmora::DSP::SpectrumAnalyzer* getSpectrumAnalyzer() const noexcept { return outputAnalyzer; }
        Velmora::DSP::SpectrumAnalyzer* getPreEQAnalyzer() const noexcept { return inputAnalyzer; }

        /** Copies the options, recomputes the curve frequencies from their range and repaints. */
        void setOptions (const VisualEQOptions& newOptions);
        const VisualEQOptions& getOptions() const noexcept { return options; }

        //==============================================================================
        float frequencyToX (float frequencyHz) const noexcept { return getScale().frequencyToX (frequencyHz); }
        float xToFrequency (float x) const noexcept { return getScale().xToFrequency (x); }
        float dbToY (float db) const noexcept { return getScale().dbToY (db); }
        float yToDB (float y) const noexcept { return getScale().yToDB (y); }

        VisualEQScale getScale() const noexcept { return VisualEQScale::of (options, displayArea); }
        juce::Rectangle<float> getDisplayArea() const noexcept { return displayArea; }

        //==============================================================================
        /** Rebuilds the handles from the bound EQ's bands (none without one); the selected and
            hovered indices stay. */
        void updateNodes();

        /** The glow's animation phase (radians), which the timer advances while animations are
            on. */
        float getAnimationPhase() const noexcept { return animationPhase; }

        /** Marks the response curve for recomputation at the next paint. */
        void invalidateCurve() noexcept { curveNeedsUpdate = true; }

        const std::vector<EQBandNode>& getNodes() const noexcept { return nodes; }
        int getSelectedNodeIndex() const noexcept { return selectedNodeIndex; }
        int getHoveredNodeIndex() const noexcept { return hoveredNodeIndex; }

        /** The 512 frequencies the curve and the spectra are drawn at, and the curve's levels
            as last computed. */
        const std::array<float, numCurvePoints>& getCurveFrequencies() const noexcept { return frequencies; }
        const std::array<float, numCurvePoints>& getCurveMagnitudes() const noexcept { return magnitudes; }

        //==============================================================================
        /** During a drag, after the dragged band was written to the EQ. */
        std::function<void (int bandIndex, BandParameters parameters)> onBandChanged;
        /** When a press picks a handle. */
        std::function<void (int bandIndex)> onBandSelected;
        /** On a double click, with x = frequency (Hz) and y = level (dB) under the mouse, not
            limited to the display's range. */
        std::function<void (juce::Point<float> frequencyAndGain)> onDoubleClick;

        //==============================================================================
        /** What one frame of the display is drawn from, as the message thread last published
            it. */
        struct FrameState
        {
            VisualEQOptions options;
            VisualEQScale scale;
            int width = 0, height = 0;
            Velmora::DSP::ParametricEQ* parametricEQ = nullptr;
            Velmora::DSP::SpectrumAnalyzer* outputAnalyzer = nullptr;
        };

        /** Any thread. Calls `reader (const FrameState&)` under the display's frame lock: the
            EQ and analyser it names stay bound until the reader returns (unbinding waits for
            it). Keep the reader short: copy what the frame needs and draw afterwards. */
        template <typename Reader>
        void readFrameState (Reader&& reader) const
        {
            const std::lock_guard<std::mutex> guard (frameLock);
            reader (std::as_const (published));
        }

        //==============================================================================
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

    protected:
        /** The software drawing of one frame (the OpenGL subclass skips it while it draws). */
        void paintSoftware (juce::Graphics&);

    private:
        void timerCallback() override;

        /** Whether the spectra or the spectrogram shown would look different now than at the
            last check: the display is redrawn for new analyser data only. */
        bool spectraChanged();

        void computeFrequencies();
        void publish();
        int findNodeAt (juce::Point<float> position) const;

        void updateCurveIfNeeded();
        void drawGrid (juce::Graphics&) const;
        void drawSpectrogram (juce::Graphics&) const;
        void drawSpectrum (juce::Graphics&, Velmora::DSP::SpectrumAnalyzer&, juce::Colour line,
                           juce::Colour fill, float opacity) const;
        void drawGraphicBars (juce::Graphics&) const;
        void drawCurve (juce::Graphics&) const;
        void drawNodes (juce::Graphics&) const;
        void drawLabels (juce::Graphics&) const;

        VisualEQOptions options;

        Velmora::DSP::ParametricEQ* parametricEQ = nullptr;
        Velmora::DSP::GraphicEQ* graphicEQ = nullptr;
        Velmora::DSP::SpectrumAnalyzer* outputAnalyzer = nullptr;
        Velmora::DSP::SpectrumAnalyzer* inputAnalyzer = nullptr;

        std::vector<EQBandNode> nodes;
        int selectedNodeIndex = -1;
        int hoveredNodeIndex = -1;

        std::array<float, numCurvePoints> frequencies {};
        std::array<float, numCurvePoints> magnitudes {};
        juce::Path curvePath;
        bool curveNeedsUpdate = true;

        juce::Rectangle<float> displayArea;
        float animationPhase = 0.0f;

        // What the last check saw of the analysers (message thread).
        std::array<float, numCurvePoints> shownInput {}, shownOutput {};
        std::vector<float> newestFrame;
        double newestFrameTime = -1.0;
        int framesSinceChange = 0;

        mutable std::mutex frameLock;
        FrameState published;   ///< guarded by frameLock

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQComponent)
    };
}
