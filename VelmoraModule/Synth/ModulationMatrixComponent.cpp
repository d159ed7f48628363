// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synth/ModulationMatrixComponent.h"

namespace
{
    // Four index columns fit the 200 px source column; the rows keep the 35 px pitch of the
    // destination column, so the two lists line up.
    constexpr int sourceTileWidth = 46, sourceColumnStep = 50;
    // Two destination columns take 95 + 90 = 185 px, which fits the 200 px that resized() cuts off
    // for them.
    constexpr int destinationTileWidth = 90, destinationColumnStep = 95;
    constexpr int tileHeight = 30, rowStep = 35, headerHeight = 30;

    const char* const sourceLabels[] = { "LFO 1", "LFO 2", "LFO 3", "LFO 4", "ENV 1", "ENV 2", "ENV 3", "ENV 4",
                                         "VEL", "AT", "MW", "PB", "KT" };

    // The order must follow DestinationType, because paint() casts the array index straight to
    // that enum; Custom has no label and so no drawn tile.
    const char* const destinationLabels[] = { "OSC1 FREQ", "OSC1 LVL", "OSC2 FREQ", "OSC2 LVL", "FLT CUT",
                                              "FLT RES", "FLT ENV", "AMP LVL", "PAN", "PITCH" };
}

ModulationMatrixComponent::ModulationMatrixComponent (ModulationMatrix& m)
    : matrix (m)
{
    // The connections are polled, as the matrix offers no change callback; each tick rebuilds the
    // curves from it.
    startTimerHz (30);
}

ModulationMatrixComponent::~ModulationMatrixComponent()
{
    // Stopped here because the Timer base is destroyed only after the members that the callback
    // uses.
    stopTimer();
}

juce::Rectangle<int> ModulationMatrixComponent::getSourceTileBounds (ModulationMatrix::SourceType type, int index) const noexcept
{
    // Type picks the row and index the column: type 1, index 2 lies 100 px right of the area's
    // left edge and 30 + 35 = 65 px below its top.
    return { sourcesArea.getX() + index * sourceColumnStep,
             sourcesArea.getY() + headerHeight + (int) type * rowStep,
             sourceTileWidth, tileHeight };
}

juce::Rectangle<int> ModulationMatrixComponent::getDestinationTileBounds (ModulationMatrix::DestinationType destination) const noexcept
{
    const auto d = (int) destination;
    // Five tiles fill a column before the next one starts: destination 7 gives column 1, row 2, so
    // its offset is 95 px across and 30 + 70 = 100 px down.
    return { destinationsArea.getX() + (d / 5) * destinationColumnStep,
             destinationsArea.getY() + headerHeight + (d % 5) * rowStep,
             destinationTileWidth, tileHeight };
}

void ModulationMatrixComponent::resized()
{
    // Each removeFrom call shrinks `area`, so the matrix gets what the two side columns leave: a
    // component 800 px wide keeps 800 - 20 - 400 = 380 px.
    auto area = getLocalBounds().reduced (10);
    sourcesArea = area.removeFromLeft (200);
    destinationsArea = area.removeFromRight (200);
    matrixArea = area;
    // The stored end points derive from the areas set above, so they would stay at the old layout
    // until the next tick without this call.
    updateConnections();
}

juce::Path ModulationMatrixComponent::connectionCurve (juce::Point<float> from, juce::Point<float> to)
{
    juce::Path path;
    path.startNewSubPath (from);
    // The control points sit 50 px right of the start and 50 px left of the end, so the curve
    // leaves and arrives horizontally.
    path.cubicTo (from + juce::Point<float> (50.0f, 0.0f), to - juce::Point<float> (50.0f, 0.0f), to);
    return path;
}

void ModulationMatrixComponent::drawTile (juce::Graphics& g, juce::Rectangle<int> tile, juce::Colour fill, const juce::String& text)
{
    const auto bounds = tile.toFloat();
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
    // The text stays on one line and may be squeezed to 70 % of its width to fit inside the 4 px
    // margin.
    g.drawFittedText (text, tile.reduced (4), juce::Justification::centred, 1, 0.7f);
}

// Paints back to front: background and grid, titles and tiles, stored connections, then the curve
// being dragged, so curves stay visible over the tiles they join.
void ModulationMatrixComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkgrey.darker (0.3f));

    g.setColour (juce::Colours::darkgrey.darker (0.1f));
    for (auto x = matrixArea.getX(); x < matrixArea.getRight(); x += 40)
        g.drawVerticalLine (x, (float) matrixArea.getY(), (float) matrixArea.getBottom());
    for (auto y = matrixArea.getY(); y < matrixArea.getBottom(); y += 30)
        g.drawHorizontalLine (y, (float) matrixArea.getX(), (float) matrixArea.getRight());

    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    g.drawText ("MODULATION SOURCES", sourcesArea, juce::Justification::centredTop);
    g.drawText ("DESTINATIONS", destinationsArea, juce::Justification::centredTop);

    g.setFont (12.0f);

    for (int k = 0; k < (int) std::size (sourceLabels); ++k)
        drawTile (g, getSourceTileBounds ((ModulationMatrix::SourceType) (k / 4), k % 4),
                  juce::Colours::steelblue, sourceLabels[k]);

    for (int d = 0; d < (int) std::size (destinationLabels); ++d)
        drawTile (g, getDestinationTileBounds ((ModulationMatrix::DestinationType) d),
                  juce::Colours::orange, destinationLabels[d]);

    for (const auto& line : visibleConnections)
    {
        g.setColour (line.colour);
        g.strokePath (connectionCurve (line.sourcePoint, line.destPoint), juce::PathStrokeType (2.0f));

        if (line.amount != 0.0f)
        {
            // The two 50 px control offsets cancel halfway along the curve, so this plain average
            // of the end points lies on it and the number sits on its own line.
            const auto middle = (line.sourcePoint + line.destPoint) * 0.5f;
            g.setColour (juce::Colours::white);
            g.drawText (juce::String (line.amount, 2),
                        juce::Rectangle<float> (40.0f, 20.0f).withCentre (middle),
                        juce::Justification::centred);
        }
    }

    if (isDraggingConnection)
    {
        g.setColour (juce::Colours::yellow);
        g.strokePath (connectionCurve (dragStartPoint, dragEndPoint), juce::PathStrokeType (2.0f));
    }
}

// Rebuilds the whole list from the matrix rather than patching it, so it needs no record of what
// changed. The end points come from the same tile functions as drawing and hit testing, which
// keeps all three aligned.
void ModulationMatrixComponent::updateConnections()
{
    visibleConnections.clear();

    for (const auto& c : matrix.getConnections())
    {
        ConnectionLine line;
        line.sourcePoint = getSourceTileBounds (c.source, c.sourceIndex).toFloat().getCentre();
        line.destPoint = getDestinationTileBounds (c.destination).toFloat().getCentre();
        line.amount = c.amount;
        line.bipolar = c.bipolar;
        // Zero falls on the red side here, and paint() gives such a line no number.
        line.colour = c.amount > 0.0f ? juce::Colours::green : juce::Colours::red;
        visibleConnections.push_back (line);
    }
}

void ModulationMatrixComponent::timerCallback()
{
    updateConnections();
    repaint();
}

// Starts a drag only when the press lands on a source tile. Elsewhere the flag stays false, and
// mouseDrag() and mouseUp() then return at once.
void ModulationMatrixComponent::mouseDown (const juce::MouseEvent& e)
{
    for (int t = 0; t < numDraggableSourceTypes; ++t)
    {
        for (int i = 0; i < numSourceIndexes; ++i)
        {
            const auto type = (ModulationMatrix::SourceType) t;
            const auto tile = getSourceTileBounds (type, i).toFloat();

            // Tiles are smaller than their steps (46 against 50, 30 against 35), so at most one
            // can contain the point and the search may stop at the first hit.
            if (tile.contains (e.position))
            {
                isDraggingConnection = true;
                dragSourceType = type;
                dragSourceIndex = i;
                // Anchored at the tile centre, not at the press, so the preview starts where the
                // stored connection will.
                dragStartPoint = tile.getCentre();
                dragEndPoint = e.position;
                return;
            }
        }
    }
}

void ModulationMatrixComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDraggingConnection)
        return;

    dragEndPoint = e.position;
    repaint();
}

// Ends the drag, adding a connection if the button is released over a destination tile; a release
// anywhere else leaves the matrix unchanged.
void ModulationMatrixComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! isDraggingConnection)
        return;

    for (int d = 0; d < numDestinationTiles; ++d)
    {
        const auto destination = (ModulationMatrix::DestinationType) d;

        if (getDestinationTileBounds (destination).toFloat().contains (e.position))
        {
            ModulationMatrix::ModulationConnection connection;
            connection.source = dragSourceType;
            connection.sourceIndex = dragSourceIndex;
            connection.destination = destination;
            connection.destinationIndex = 0;
            // A new connection starts at half amount, so it appears green and labelled 0.50.
            connection.amount = 0.5f;
            connection.bipolar = false;
            // Repeating the same drag appends another entry. The new curve appears once
            // updateConnections() next runs, normally on the following timer tick, since the
            // repaint below still uses the old list.
            matrix.addConnection (connection);
            break;
        }
    }

    // Reached with or without a hit, so the yellow preview disappears either way.
    isDraggingConnection = false;
    repaint();
}
