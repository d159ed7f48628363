// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Synth/ModulationMatrix.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The editor of a `ModulationMatrix`: source tiles on the left, destination tiles on the
    right, connections drawn as curves between them. Dragging from a source tile to a
    destination tile adds a connection; the curves follow the matrix on a 30 Hz timer.

    Does not own the matrix, which must outlive it. Message thread only.
*/
class ModulationMatrixComponent : public juce::Component,
                                  private juce::Timer
{
public:
    struct ConnectionLine
    {
        juce::Point<float> sourcePoint, destPoint;
        juce::Colour colour;
        float amount = 0.0f;
        bool bipolar = false;
    };

    /** Sources of these types and indexes have tiles and can start a drag. */
    static constexpr int numDraggableSourceTypes = 5;
    static constexpr int numSourceIndexes = 4;
    static constexpr int numDestinationTiles = 10;

    explicit ModulationMatrixComponent (ModulationMatrix& matrix);
    ~ModulationMatrixComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The tile of a source (type, index): one row per type, one column per index, so no
        two (type, index) pairs share a tile. */
    juce::Rectangle<int> getSourceTileBounds (ModulationMatrix::SourceType type, int index) const noexcept;

    /** The tile of a destination; the destination index is not shown. */
    juce::Rectangle<int> getDestinationTileBounds (ModulationMatrix::DestinationType destination) const noexcept;

    const std::vector<ConnectionLine>& getVisibleConnections() const noexcept { return visibleConnections; }
    bool isDragging() const noexcept { return isDraggingConnection; }

private:
    void timerCallback() override;
    void updateConnections();
    static void drawTile (juce::Graphics& g, juce::Rectangle<int> tile, juce::Colour fill, const juce::String& text);
    static juce::Path connectionCurve (juce::Point<float> from, juce::Point<float> to);

    ModulationMatrix& matrix;

    juce::Rectangle<int> sourcesArea, destinationsArea, matrixArea;
    std::vector<ConnectionLine> visibleConnections;

    bool isDraggingConnection = false;
    ModulationMatrix::SourceType dragSourceType = ModulationMatrix::SourceType::LFO;
    int dragSourceIndex = -1;
    juce::Point<float> dragStartPoint, dragEndPoint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrixComponent)
};
