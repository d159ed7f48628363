// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VSpectrumAnalyzerDesign.h"
#include "canvas/Canvas/GUIView.h"

#include "shell/Services/DesignerHost.h"

#include "GUI/VSpectrumAnalyzer.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"

namespace
{
    // Hosts a spectrum display that update rebuilds for the current modes, and feeds it from a
    // timer while preview or test mode is on. Each tick carries data from the engine's spectrum
    // through the magnitudes buffer into the display's points, spread over the available bins and
    // scaled by the decibel range below. Colour changes skip the rebuild and go to the present
    // display. Without a first update there is no display to colour or feed.
    constexpr int feedHz = 30;
    constexpr float bottomDb = -100.0f;   // drawn at the bottom edge; 0 dB at the top

    DesignElement::Traits analyzerTraits()
    {
        DesignElement::Traits traits { ElementKind::analyzer,
                                       "Spectrum Analyzer Actions:",
                                       { { DesignElement::actionDuplicate, "Duplicate Spectrum Analyzer" },
                                         { DesignElement::actionRemove, "Remove Spectrum Analyzer" } },
                                       "Moving spectrum analyzer" };
        traits.rightPressAlsoSelects = true;
        traits.pressWhileInteractive = true;
        return traits;
    }
}

VSpectrumAnalyzerDesign::VSpectrumAnalyzerDesign (const juce::ValueTree& analyzerNode)
    : DesignElement (analyzerNode, analyzerTraits())
{
}

VSpectrumAnalyzerDesign::~VSpectrumAnalyzerDesign()
{
    // Stopped here while the members that timerCallback uses still exist; the Timer base is
    // destroyed only after them.
    stopTimer();
}

std::unique_ptr<DesignElement> VSpectrumAnalyzerDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto analyzer = std::make_unique<VSpectrumAnalyzerDesign> (node);
    analyzer->addListener (&canvas);
    return analyzer;
}

VSpectrumAnalyzer* VSpectrumAnalyzerDesign::getDisplay() const
{
    return dynamic_cast<VSpectrumAnalyzer*> (getInnerControl());
}

void VSpectrumAnalyzerDesign::setPreviewMode (bool shouldBeInPreview)
{
    previewMode = shouldBeInPreview;
    update();
}

void VSpectrumAnalyzerDesign::setTestMode (bool shouldBeInTestMode)
{
    testMode = shouldBeInTestMode;
    update();
}

void VSpectrumAnalyzerDesign::applyCanvasModes (bool canvasPreview, bool canvasTest)
{
    // The canvas may hand over modes that have not changed, and a rebuild is then skipped. The
    // display test is needed for a new element: its flags start as false and false, so the first
    // call in design mode would otherwise match and build nothing.
    if (canvasPreview == previewMode && canvasTest == testMode && getDisplay() != nullptr)
        return;

    previewMode = canvasPreview;
    testMode = canvasTest;
    update();
}

void VSpectrumAnalyzerDesign::update()
{
    const auto live = isLive();
    auto display = std::make_unique<VSpectrumAnalyzer> (! live);
    display->setOpaque (false);
    setInnerControl (std::move (display));
    DesignElement::setInteractive (live);
    // Runs after the new display is in place, because the colours are set through getDisplay and a
    // new display has not yet been given the node's.
    updateColours();

    // The integer division gives an interval of 33 ms.
    if (live)
        startTimer (1000 / feedHz);
    else
        stopTimer();

    writeBoundsToNode (readBoundsMigratingLegacySize());
    resized();
}

void VSpectrumAnalyzerDesign::updateColours()
{
    if (auto* display = getDisplay())
    {
        display->setBackgroundColor (ColourText::getColour (node, IDs::bgColor));
        display->setFrequencyColor (ColourText::getColour (node, IDs::freqColor));
        display->repaint();
    }
}

void VSpectrumAnalyzerDesign::timerCallback()
{
    auto* display = getDisplay();
    // The host is looked up on each tick by walking up the parents, so no pointer to it is stored.
    // Outside a DesignerHost, or when not live, the chain ends in null and the tick does nothing.
    auto* host = display != nullptr && isLive() ? findParentComponentOfClass<DesignerHost>() : nullptr;
    auto* spectrum = host != nullptr ? host->getPostEQSpectrum() : nullptr;

    if (spectrum == nullptr || ! spectrum->isNextBlockReady())
        return;

    // Half the FFT size is used as the number of bins: 2048 gives 1024.
    const auto numBins = spectrum->getFFTSize() / 2;

    if (numBins > 0)
    {
        magnitudes.resize ((size_t) numBins);
        spectrum->getMagnitudes (magnitudes.data(), numBins);

        auto points = display->getScopeData();

        for (int i = 0; i < VSpectrumAnalyzer::numPoints && i < numBins; ++i)
        {
            // A point usually falls between two bins, so its level is blended from both. With 1024
            // bins and, say, 400 points, point 1 lies at 2.56 and takes 44 % of bin 2 and 56 % of
            // bin 3. The upper index is held at the last bin to stay inside the buffer.
            const auto bin = (float) i * (float) numBins / (float) VSpectrumAnalyzer::numPoints;
            const auto lo = (int) bin;
            const auto hi = juce::jmin (numBins - 1, lo + 1);
            const auto frac = bin - (float) lo;
            const auto db = (1.0f - frac) * magnitudes[(size_t) lo] + frac * magnitudes[(size_t) hi];
            // Maps -100 dB to 0, -50 dB to 0.5 and 0 dB to 1. The result is not limited here, so
            // +10 dB gives 1.1.
            points[(size_t) i] = (db - bottomDb) / -bottomDb;
        }

        display->setScopeData (points);
    }

    // Comes after the magnitudes have been read, and runs for every ready block, even one without
    // bins.
    spectrum->fetchNextBlock();
    display->repaint();
}

void VSpectrumAnalyzerDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::bgColor || property == IDs::freqColor)
        updateColours();
}

void VSpectrumAnalyzerDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}
