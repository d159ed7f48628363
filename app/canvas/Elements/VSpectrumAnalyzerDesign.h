// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

#include <vector>

class VSpectrumAnalyzer;

/** The design of an ANALYZER node: the plug-in's spectrum display (`VSpectrumAnalyzer`) in the
    node's colours, with the analyser's actions menu ("Spectrum Analyzer Actions:") and the undo
    step "Moving spectrum analyzer".

    While designing it shows a flat line. In preview or test mode (it keeps both flags) it is
    live: 30 times a second it copies the post-EQ spectrum of the engine that the hub around
    the canvas runs (DesignerHost) into the display, -100 dB at the bottom and 0 dB at the top.
    A right press also selects it. Message thread only; owned by the canvas.
*/
class VSpectrumAnalyzerDesign final : public DesignElement,
                                      public juce::Timer
{
public:
    /** What the canvas hears from an analyser. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    explicit VSpectrumAnalyzerDesign (const juce::ValueTree& node);
    ~VSpectrumAnalyzerDesign() override;

    /** The registry's maker: an analyser with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the display (live or flat), starts or stops the feed, writes the bounds. */
    void update() override;
    void updateAnalyzer() { update(); }

    /** Sets the display's background (`bgColor`) and line (`freqColor`) colours. */
    void updateColours();

    void setPreviewMode (bool shouldBeInPreview);
    void setTestMode (bool shouldBeInTestMode);
    void applyCanvasModes (bool previewMode, bool testMode) override;
    bool isLive() const noexcept { return previewMode || testMode; }

    void setAnalyzerIndex (int index) { setKindIndex (index); }

    /** The inner display, or null before the first update. */
    VSpectrumAnalyzer* getDisplay() const;

    /** The live feed: copies a new block of the engine's post-EQ spectrum, if there is one. */
    void timerCallback() override;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;

private:
    juce::ListenerList<Listener> listeners;
    bool previewMode = false, testMode = false;
    std::vector<float> magnitudes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSpectrumAnalyzerDesign)
};
