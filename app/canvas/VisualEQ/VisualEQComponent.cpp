// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/VisualEQ/VisualEQComponent.h"

#include <cmath>

namespace Velmora::GUI
{
namespace
{
    struct FrequencyLabel { float frequency; const char* text; };
    const FrequencyLabel frequencyLabels[] = { { 100.0f, "100" }, { 200.0f, "200" }, { 500.0f, "500" }, { 1000.0f, "1k" },
                                               { 2000.0f, "2k" }, { 5000.0f, "5k" }, { 10000.0f, "10k" } };

    // Both ends count as inside, so a line or label exactly at the lowest or highest frequency is
    // still drawn.
    bool inRange (const VisualEQOptions& o, float frequency) noexcept
    {
        return frequency >= o.minFrequency && frequency <= o.maxFrequency;
    }

    /** Hue, brightness of a spectrogram cell of normalised level n (0..1). */
    juce::Colour spectrogramColour (float n, float alpha) noexcept
    {
        // Brightness climbs from black to full blue, so n = 0.125 gives half brightness. The later
        // branches keep full brightness and sweep the hue from cyan through green to red; at n =
        // 0.75 the third would reach 0.33 - 0.25 * 1.32 = 0, the hue the last one holds.
        if (n < 0.25f) return juce::Colour::fromHSV (0.66f, 1.0f, 4.0f * n, alpha);
        if (n < 0.5f)  return juce::Colour::fromHSV (0.5f - (n - 0.25f) * 0.66f, 1.0f, 1.0f, alpha);
        if (n < 0.75f) return juce::Colour::fromHSV (0.33f - (n - 0.5f) * 1.32f, 1.0f, 1.0f, alpha);
        return juce::Colour::fromHSV (0.0f, 1.0f, 1.0f, alpha);
    }
}

VisualEQComponent::VisualEQComponent()
{
    // Opaque components must cover their whole bounds, which paintSoftware does by filling with
    // the background first; that colour therefore has to be solid.
    setOpaque (true);
    computeFrequencies();
    publish();
    // Started last, when the frequency table that the timer's spectrum checks read has been
    // filled.
    startTimerHz (30);
}

VisualEQComponent::~VisualEQComponent()
{
    stopTimer();
}

//==============================================================================
void VisualEQComponent::setParametricEQ (Velmora::DSP::ParametricEQ* eq)
{
    // The pointer is used later by painting and mouse handling, so the EQ must stay alive until
    // another pointer or nullptr is set here.
    parametricEQ = eq;
    publish();
    updateNodes();
}

void VisualEQComponent::setGraphicEQ (Velmora::DSP::GraphicEQ* eq)              { graphicEQ = eq; }
void VisualEQComponent::setPreEQAnalyzer (Velmora::DSP::SpectrumAnalyzer* analyzer) { inputAnalyzer = analyzer; }

void VisualEQComponent::setSpectrumAnalyzer (Velmora::DSP::SpectrumAnalyzer* analyzer)
{
    outputAnalyzer = analyzer;
    publish();
}

// The frequency table depends on the range and the curve on the table, so both are renewed;
// publishing comes after that and before the repaint is requested.
void VisualEQComponent::setOptions (const VisualEQOptions& newOptions)
{
    options = newOptions;
    computeFrequencies();
    curveNeedsUpdate = true;
    publish();
    repaint();
}

// Spaces the sample points evenly in log10, giving each octave the same number. For 20 to 20000 Hz
// the middle of the table lies near 632 Hz, not 10010. minFrequency must be above zero, since the
// logarithm is not finite otherwise.
void VisualEQComponent::computeFrequencies()
{
    const auto lo = std::log10 (options.minFrequency);
    const auto hi = std::log10 (options.maxFrequency);

    for (int i = 0; i < numCurvePoints; ++i)
        frequencies[(size_t) i] = std::pow (10.0f, lo + (float) i * (hi - lo) / (float) (numCurvePoints - 1));
}

// Copies the display state in one go under frameLock, so code holding the same lock sees options,
// size and pointers that belong together. It has to run again after each change to one of these
// values, as the setters and resized() do.
void VisualEQComponent::publish()
{
    const std::lock_guard<std::mutex> guard (frameLock);
    published.options = options;
    published.scale = getScale();
    published.width = getWidth();
    published.height = getHeight();
    published.parametricEQ = parametricEQ;
    published.outputAnalyzer = outputAnalyzer;
}

//==============================================================================
void VisualEQComponent::resized()
{
    auto area = getLocalBounds().toFloat();
    // The wide left margin holds the dB labels, which span x 5 to 35. The 25 px at the bottom hold
    // the frequency labels, which start 5 px below the area and are 15 px high.
    area.removeFromLeft (options.showDBLabels ? 40.0f : 10.0f);
    area.removeFromRight (10.0f);
    area.removeFromTop (10.0f);
    area.removeFromBottom (options.showFrequencyLabels ? 25.0f : 10.0f);
    displayArea = area.withWidth (std::max (0.0f, area.getWidth())).withHeight (std::max (0.0f, area.getHeight()));

    // Curve points and handles are stored in pixels, so both are stale once the display area
    // changes.
    curveNeedsUpdate = true;
    publish();
    updateNodes();
}

// Rebuilds the handles from the EQ's bands, which drops hover and drag flags. selectedNodeIndex is
// not touched, so a selection survives by index and may point past the end if there are now fewer
// bands; mouseDrag checks for that.
void VisualEQComponent::updateNodes()
{
    nodes.clear();

    if (parametricEQ == nullptr)
        return;

    const auto list = parametricEQ->getSnapshot();

    for (int i = 0; i < list.numBands; ++i)
    {
        EQBandNode node;
        node.bandIndex = i;
        node.position = { frequencyToX ((float) list.bands[(size_t) i].frequency), dbToY ((float) list.bands[(size_t) i].gain) };
        nodes.push_back (node);
    }
}

//==============================================================================
int VisualEQComponent::findNodeAt (juce::Point<float> position) const
{
    // Handles are drawn in list order, so the last one hit is the one on top.
    for (auto i = (int) nodes.size() - 1; i >= 0; --i)
        if (nodes[(size_t) i].isHitBy (position))
            return i;

    // No handle hit: mouseMove takes this as nothing hovered, mouseDown as a cleared selection.
    return -1;
}

void VisualEQComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto hovered = findNodeAt (e.position);

    // The mouse moves far more often than the hovered handle changes, so a repaint is requested
    // only for a change.
    if (hovered == hoveredNodeIndex)
        return;

    hoveredNodeIndex = hovered;

    // With a hovered index of -1 no handle matches, so this loop also clears the old highlight.
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].isHovered = (int) i == hoveredNodeIndex;

    repaint();
}

void VisualEQComponent::mouseExit (const juce::MouseEvent&)
{
    hoveredNodeIndex = -1;

    for (auto& node : nodes)
        node.isHovered = false;

    repaint();
}

void VisualEQComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = findNodeAt (e.position);

    if (hit < 0)
    {
        // Clearing the selection also makes a drag that began on empty space do nothing, because
        // mouseDrag acts on the selected index.
        selectedNodeIndex = -1;
        return;
    }

    selectedNodeIndex = hit;
    nodes[(size_t) hit].isDragging = true;

    // The handle's state is complete before the callback runs, and nodes is not used after it, so
    // a callback that rebuilds the handles does no harm here.
    if (onBandSelected)
        onBandSelected (nodes[(size_t) hit].bandIndex);

    repaint();
}

void VisualEQComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Rejects both -1 and an index left over from a longer list of bands.
    if (! juce::isPositiveAndBelow (selectedNodeIndex, (int) nodes.size()))
        return;

    // Limits the values before the handle is placed, so a pointer dragged beyond the range leaves
    // the handle at the limit, showing exactly what the EQ receives.
    const auto frequency = juce::jlimit (options.minFrequency, options.maxFrequency, xToFrequency (e.position.x));
    const auto gain = juce::jlimit (options.minDB, options.maxDB, yToDB (e.position.y));
    auto& node = nodes[(size_t) selectedNodeIndex];
    node.position = { frequencyToX (frequency), dbToY (gain) };

    if (parametricEQ != nullptr && node.bandIndex >= 0)
    {
        // Reads the whole parameter set and changes two fields, so the band's other settings
        // survive the drag.
        auto parameters = parametricEQ->getBandParameters (node.bandIndex);
        parameters.frequency = frequency;
        parameters.gain = gain;
        parametricEQ->setBandParameters (node.bandIndex, parameters);

        if (onBandChanged)
            onBandChanged (node.bandIndex, parameters);
    }

    // The response is not computed here but at the next paint, so several drag events between two
    // paints cost one calculation.
    curveNeedsUpdate = true;
    repaint();
}

// Ends the drag but keeps selectedNodeIndex, so the handle stays in the active colour after
// release.
void VisualEQComponent::mouseUp (const juce::MouseEvent&)
{
    for (auto& node : nodes)
        node.isDragging = false;
}

void VisualEQComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Passes on frequency and gain as a point; unlike in mouseDrag they are not limited to the
    // option range here.
    if (onDoubleClick)
        onDoubleClick ({ xToFrequency (e.position.x), yToDB (e.position.y) });
}

void VisualEQComponent::timerCallback()
{
    // Hidden, nothing is drawn; the checks start again when it shows.
    if (! isShowing())
        return;

    if (options.enableAnimations)
    {
        // At 30 ticks a second and speed 1 the phase advances 1.5 radians a second, about 4.2
        // seconds per cycle.
        animationPhase += 0.05f * options.animationSpeed;

        // Wrapping keeps the float small and precise. One subtraction is enough while a step stays
        // below two pi, that is for speeds up to about 125.
        if (animationPhase > juce::MathConstants<float>::twoPi)
            animationPhase -= juce::MathConstants<float>::twoPi;

        // The phase runs on; the display is drawn again only while it shows a spectrum.
        if (options.showSpectrum || options.showSpectrogram)
            repaint();

        return;
    }

    // Silence (or no audio at all) draws the same spectra again and again: only new ones are drawn.
    if ((options.showSpectrum || options.showSpectrogram) && spectraChanged())
        repaint();
}

// Compares the current spectra with those last seen and stores the new ones as it goes. A call
// therefore uses up the change: asking twice in one tick could answer true and then false.
bool VisualEQComponent::spectraChanged()
{
    auto changed = false;

    const auto check = [this, &changed] (Velmora::DSP::SpectrumAnalyzer* analyzer, std::array<float, numCurvePoints>& shown)
    {
        if (analyzer == nullptr)
            return;

        // Samples the same frequencies as drawSpectrum, so equal levels mean an equal line. The
        // comparison is exact; a NaN level never equals itself and would count as a change at each
        // tick.
        std::array<float, numCurvePoints> levels {};
        analyzer->getLogMagnitudes (levels.data(), frequencies.data(), numCurvePoints);

        if (levels != shown)
        {
            shown = levels;
            changed = true;
        }
    };

    if (options.showSpectrum)
    {
        // Both analysers are checked even if the first has changed, which keeps both stored copies
        // current.
        if (options.showPreEQSpectrum)
            check (inputAnalyzer, shownInput);

        if (options.showPostEQSpectrum)
            check (outputAnalyzer, shownOutput);
    }

    if (options.showSpectrogram && outputAnalyzer != nullptr && outputAnalyzer->isSpectrogramEnabled())
    {
        // Each new row scrolls the picture; rows equal to the one before change it only until
        // the whole history is made of them.
        if (const auto frame = outputAnalyzer->getSpectrogramFrame (0); frame.has_value() && frame->timeMs != newestFrameTime)
        {
            // Counts equal rows in succession. With a length of 3, a differing row gives 0 and the
            // next three equal rows still repaint while older ones scroll out; the fourth equal
            // row does not.
            framesSinceChange = frame->magnitudes == newestFrame ? framesSinceChange + 1 : 0;
            newestFrame = frame->magnitudes;
            newestFrameTime = frame->timeMs;

            if (framesSinceChange <= outputAnalyzer->getSpectrogramLength())
                changed = true;
        }
    }

    return changed;
}

//==============================================================================
void VisualEQComponent::paint (juce::Graphics& g)
{
    paintSoftware (g);
}

// Paints from back to front: background, grid, spectrogram, spectra, bars, curve with handles,
// labels. Reordering the calls changes what covers what.
void VisualEQComponent::paintSoftware (juce::Graphics& g)
{
    g.fillAll (options.backgroundColour);

    if (options.showGrid)
        drawGrid (g);

    if (options.showSpectrogram && outputAnalyzer != nullptr && outputAnalyzer->isSpectrogramEnabled())
        drawSpectrogram (g);

    if (options.showSpectrum)
    {
        // The input spectrum comes first, darker and at 70 percent of the opacity, so the output
        // spectrum stands out on top of it.
        if (options.showPreEQSpectrum && inputAnalyzer != nullptr)
            drawSpectrum (g, *inputAnalyzer, options.spectrumColour.darker (0.3f), options.spectrumFillColour.darker (0.3f),
                          options.spectrumOpacity * 0.7f);

        if (options.showPostEQSpectrum && outputAnalyzer != nullptr)
            drawSpectrum (g, *outputAnalyzer, options.spectrumColour, options.spectrumFillColour, options.spectrumOpacity);
    }

    if (options.displayMode == EQDisplayMode::Graphic || options.displayMode == EQDisplayMode::Both)
        drawGraphicBars (g);

    if (options.displayMode == EQDisplayMode::Parametric || options.displayMode == EQDisplayMode::Both)
    {
        // Done here and not when the data changes, so in Graphic mode the flag simply waits until
        // a mode with a curve is painted.
        updateCurveIfNeeded();
        drawCurve (g);
        drawNodes (g);
    }

    drawLabels (g);
}

// Rebuilds the response and its path only when marked stale. Without an EQ it returns before
// clearing the flag, so a pending update is still carried out once one is set.
void VisualEQComponent::updateCurveIfNeeded()
{
    if (! curveNeedsUpdate || parametricEQ == nullptr)
        return;

    parametricEQ->getFrequencyResponse (magnitudes.data(), frequencies.data(), numCurvePoints);
    curvePath.clear();

    for (int i = 0; i < numCurvePoints; ++i)
    {
        const juce::Point<float> point { frequencyToX (frequencies[(size_t) i]), dbToY (magnitudes[(size_t) i]) };

        if (i == 0)
            curvePath.startNewSubPath (point);
        else
            curvePath.lineTo (point);
    }

    curveNeedsUpdate = false;
}

void VisualEQComponent::drawGrid (juce::Graphics& g) const
{
    g.setColour (options.gridColour);

    for (auto f : VisualEQScale::gridFrequencies)
        if (inRange (options, f))
            g.drawVerticalLine ((int) frequencyToX (f), displayArea.getY(), displayArea.getBottom());

    // Lines start at minDB, so -24 to 24 gives nine of them, both ends included.
    for (auto db = options.minDB; db <= options.maxDB; db += 6.0f)
        g.drawHorizontalLine ((int) dbToY (db), displayArea.getX(), displayArea.getRight());

    // Zero gets its own brighter line, drawn last; it is there even if minDB is no multiple of 6
    // and the loop steps past 0.
    g.setColour (options.gridColour.brighter (0.3f));
    g.drawHorizontalLine ((int) dbToY (0.0f), displayArea.getX(), displayArea.getRight());
}

void VisualEQComponent::drawSpectrogram (juce::Graphics& g) const
{
    auto& analyzer = *outputAnalyzer;
    const auto rows = analyzer.getSpectrogramLength();
    const auto bins = analyzer.getNumBins();

    // Also protects the division by rows below.
    if (rows <= 0 || bins <= 0)
        return;

    const auto rowHeight = displayArea.getHeight() / (float) rows;
    const auto fftSize = (double) analyzer.getFFTSize();
    const auto sampleRate = analyzer.getSampleRate();

    for (int r = 0; r < rows; ++r)
    {
        const auto frame = analyzer.getSpectrogramFrame (r);

        // A row with no frame or no magnitudes is left out, so the grid behind it shows through.
        if (! frame.has_value() || frame->magnitudes.empty())
            continue;

        const auto y = displayArea.getY() + (float) r * rowHeight;

        // Each cell spans the gap between two neighbouring sample points, hence one cell fewer
        // than points.
        for (int i = 0; i < numCurvePoints - 1; ++i)
        {
            // Frequency to FFT bin, rounded down: 1000 Hz with a size of 2048 at 48000 Hz is
            // 42.67, so bin 42. Frequencies beyond the frame's last bin are skipped.
            const auto bin = (int) ((double) frequencies[(size_t) i] * fftSize / sampleRate);

            if (bin < 0 || bin >= (int) frame->magnitudes.size())
                continue;

            // Maps the EQ's dB range onto 0..1: with -24 to 24, a level of -12 dB gives 0.25, and
            // anything outside takes the colour of the nearer end.
            const auto n = juce::jlimit (0.0f, 1.0f, (frame->magnitudes[(size_t) bin] - options.minDB) / (options.maxDB - options.minDB));
            const auto x0 = frequencyToX (frequencies[(size_t) i]);
            const auto x1 = frequencyToX (frequencies[(size_t) i + 1]);
            g.setColour (spectrogramColour (n, options.spectrogramOpacity));
            g.fillRect (juce::Rectangle<float> (x0, y, x1 - x0, rowHeight));
        }
    }
}

// Samples the analyser at the curve's frequencies, so spectrum and curve line up horizontally.
// Levels outside the dB range are held at the edge of the display area.
void VisualEQComponent::drawSpectrum (juce::Graphics& g, Velmora::DSP::SpectrumAnalyzer& analyzer, juce::Colour line,
                                      juce::Colour fill, float opacity) const
{
    std::array<float, numCurvePoints> levels {};
    analyzer.getLogMagnitudes (levels.data(), frequencies.data(), numCurvePoints);

    juce::Path spectrum;

    for (int i = 0; i < numCurvePoints; ++i)
    {
        const juce::Point<float> point { frequencyToX (frequencies[(size_t) i]),
                                         juce::jlimit (displayArea.getY(), displayArea.getBottom(), dbToY (levels[(size_t) i])) };

        if (i == 0)
            spectrum.startNewSubPath (point);
        else
            spectrum.lineTo (point);
    }

    if (fill.getAlpha() > 0)
    {
        // The fill works on a copy closed along the bottom edge; the original stays open, so the
        // stroke below does not outline the sides and bottom.
        auto area = spectrum;
        area.lineTo (displayArea.getBottomRight());
        area.lineTo (displayArea.getBottomLeft());
        area.closeSubPath();
        g.setColour (fill.withMultipliedAlpha (opacity));
        g.fillPath (area);
    }

    g.setColour (line.withMultipliedAlpha (opacity));
    g.strokePath (spectrum, juce::PathStrokeType (1.5f));
}

void VisualEQComponent::drawGraphicBars (juce::Graphics& g) const
{
    if (graphicEQ == nullptr)
        return;

    const auto list = graphicEQ->getSnapshot();

    if (list.numBands <= 0)
        return;

    // The factor 1.5 leaves space between bars: 10 bands across 600 px get bars of 40 px, with 20
    // px between them if evenly spread.
    const auto barWidth = displayArea.getWidth() / ((float) list.numBands * 1.5f);
    const auto zero = dbToY (0.0f);

    for (int i = 0; i < list.numBands; ++i)
    {
        const auto& band = list.bands[(size_t) i];
        const auto x = frequencyToX ((float) band.frequency) - barWidth / 2.0f;
        const auto y = dbToY ((float) band.gain);
        // Y grows downwards, so a boost has its top edge at the gain and a cut has it at the zero
        // line; the height is the distance between the two either way.
        const juce::Rectangle<float> bar (x, band.gain >= 0.0 ? y : zero, barWidth, std::abs (y - zero));

        g.setGradientFill (juce::ColourGradient::vertical (options.curveColour, bar.getY(), options.curveColour.darker (0.5f), bar.getBottom()));
        g.fillRect (bar);
        g.setColour (options.curveColour.brighter (0.3f));
        g.drawRect (bar, 1.0f);
    }
}

void VisualEQComponent::drawCurve (juce::Graphics& g) const
{
    if (curvePath.isEmpty())
        return;

    if (options.enableGradientFill)
    {
        // Closes a copy of the curve along the 0 dB line, so boosts are shaded down to that line
        // and cuts up to it.
        auto fill = curvePath;
        fill.lineTo (displayArea.getRight(), dbToY (0.0f));
        fill.lineTo (displayArea.getX(), dbToY (0.0f));
        fill.closeSubPath();
        g.setGradientFill (juce::ColourGradient (options.gradientTopColour.withMultipliedAlpha (options.gradientOpacity),
                                                 displayArea.getX(), displayArea.getY(),
                                                 options.gradientBottomColour.withMultipliedAlpha (options.gradientOpacity),
                                                 displayArea.getX(), dbToY (0.0f), false));
        g.fillPath (fill);
    }

    if (options.enableGlow)
    {
        // Widest and faintest first, so the brighter inner strokes lie on top: i = 4 is 14.5 px at
        // 0.2 of the intensity, i = 1 is 5.5 px at 0.8.
        for (int i = 4; i >= 1; --i)
        {
            auto alpha = options.glowIntensity * (1.0f - (float) i / 5.0f);

            // Scales the glow between 0.6 and 1.0; the offset of 0.5 per stroke makes the pulse
            // travel across the widths instead of blinking as one.
            if (options.enableAnimations)
                alpha *= 0.8f + 0.2f * std::sin (animationPhase + 0.5f * (float) i);

            g.setColour (options.curveGlowColour.withMultipliedAlpha (alpha));
            g.strokePath (curvePath, juce::PathStrokeType (2.5f + 3.0f * (float) i, juce::PathStrokeType::curved,
                                                           juce::PathStrokeType::butt));
        }
    }

    g.setColour (options.curveColour);
    g.strokePath (curvePath, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved));
}

void VisualEQComponent::drawNodes (juce::Graphics& g) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const auto& node = nodes[i];
        const auto active = node.isHovered || node.isDragging;
        // Size follows hover and drag while colour follows selection, so a selected handle without
        // the pointer on it is normal in size but active in colour.
        const auto radius = node.nodeRadius * (active ? 1.3f : 1.0f);
        const auto colour = ((int) i == selectedNodeIndex || node.isDragging) ? options.nodeActiveColour : options.nodeColour;
        const auto circle = [&node] (float r) { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (node.position); };

        if (options.enableGlow && active)
        {
            g.setColour (colour.withAlpha (0.3f));
            g.fillEllipse (circle (2.0f * radius));
        }

        g.setColour (colour);
        g.fillEllipse (circle (radius));
        // A ring in the background colour sets the handle apart from the curve beneath it.
        g.setColour (options.backgroundColour);
        g.drawEllipse (circle (radius), 2.0f);
    }
}

void VisualEQComponent::drawLabels (juce::Graphics& g) const
{
    g.setFont (10.0f);
    g.setColour (options.textColour);

    if (options.showFrequencyLabels)
        for (const auto& label : frequencyLabels)
            if (inRange (options, label.frequency))
                g.drawText (label.text, (int) (frequencyToX (label.frequency) - 15.0f), (int) (displayArea.getBottom() + 5.0f),
                            30, 15, juce::Justification::centred);

    if (options.showDBLabels)
    {
        // Steps of 12 from the same start as the grid put a label on every second grid line.
        for (auto db = options.minDB; db <= options.maxDB; db += 12.0f)
        {
            // Positive values need an explicit plus, negative ones bring their own sign. The cast
            // drops fractions, so -7.5 reads -7.
            const auto text = db > 0.0f ? "+" + juce::String ((int) db) : juce::String ((int) db);
            g.drawText (text, 5, (int) (dbToY (db) - 7.0f), 30, 14, juce::Justification::centredRight);
        }
    }
}
}
