// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A spectrum line of 512 points, each 0 (bottom edge) to 1 (top edge), drawn as 511 one-pixel
    segments across the control over a background colour. It only shows what it is given:
    SpectrumFeed (SpectrumAnalysis.h) computes the points from captured audio. In design mode it
    draws a flat line at half height. Not opaque. Message thread only. */
class VSpectrumAnalyzer : public juce::Component
{
public:
    static constexpr int numPoints = 512;
    using Points = std::array<float, numPoints>;

    explicit VSpectrumAnalyzer (bool inDesign = false);
    ~VSpectrumAnalyzer() override;

    void setBackgroundColor (juce::Colour colour);
    void setFrequencyColor (juce::Colour colour);

    /** Replaces the points (values are taken as given; the feed keeps them within 0 to 1).
        Does not repaint: the caller repaints once all analysers have their frame. */
    void setScopeData (const Points& points) noexcept { scopeData = points; }
    const Points& getScopeData() const noexcept { return scopeData; }

    void paint (juce::Graphics& g) override;

private:
    Points scopeData {};
    bool inDesign;
    juce::Colour bgColor;
    juce::Colour freqColor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSpectrumAnalyzer)
};
