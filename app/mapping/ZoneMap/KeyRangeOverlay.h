// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/ZoneMap/GridCells.h"
#include "mapping/ZoneMap/RangeDragHandles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class SampleParameters;

/** One zone of the zone map: the rectangle of one sample's key range (across) by velocity
    range (up). Pressing the body selects the sample and starts a "Set Key Range" step;
    dragging the body moves both ranges keeping their spans; the four edge handles move one
    end of a range each. Every edit is written straight into the sample, whose change
    notification makes the zone map lay the zone out again.

    Owned by the zone map, which places it on its grid and listens to its clicks. The sample
    wrapper belongs to its layer; the zone map rebuilds its zones when samples come or go.
    Message thread only.
*/
class KeyRangeOverlay : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void zoneClicked (int zoneIndex) = 0;
        virtual void zoneCtrlClicked (int zoneIndex) = 0;
    };

    static constexpr juce::uint32 normalColourArgb = 0x6400807d;
    static constexpr juce::uint32 selectedColourArgb = 0x649ffffe;

    /** `sample` may be null: such a zone draws no name and writes nothing. */
    KeyRangeOverlay (SampleParameters* sample, int index);
    ~KeyRangeOverlay() override;

    int getIndex() const noexcept                      { return index; }
    SampleParameters* getSampleParameters() const noexcept { return sampleParameters; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The key range that key edits stay within (the layer's key range). */
    void setLimits (juce::Range<int> newLimits) noexcept { limits = newLimits; }
    juce::Range<int> getLimits() const noexcept          { return limits; }

    /** The cells of the grid the zone lives on (its parent), by which the pointer is turned
        back into notes and velocities; null while the zone is on no grid. */
    void setGrid (const GridCells* cells) noexcept { grid = cells; }

    /** Stores the range in the zone and writes it to the sample (joining the current undo step). */
    void writeKeyRange (juce::Range<int> range);
    void writeVelRange (juce::Range<int> range);

    juce::Range<int> getKeyRange() const noexcept { return keyRange; }
    juce::Range<int> getVelRange() const noexcept { return velRange; }

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    KeyRangeDrag& getLeftEdge() noexcept   { return leftEdge; }
    KeyRangeDrag& getRightEdge() noexcept  { return rightEdge; }
    VelRangeDrag& getBottomEdge() noexcept { return bottomEdge; }
    VelRangeDrag& getTopEdge() noexcept    { return topEdge; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    enum class Edge { left, right, bottom, top };

    RangeDragHandle::Callback edgeCallback (Edge edge, bool isPress);
    void edgePressed();
    void edgeMoved (Edge edge, const juce::MouseEvent& event);

    /** The note and the velocity drawn at a point of the grid; nullopt while the zone is on
        no grid or the grid has no extent. */
    std::optional<int> noteAt (float x) const;
    std::optional<int> velocityAt (float y) const;

    SampleParameters* sampleParameters;
    int index;
    juce::ListenerList<Listener> listeners;

    juce::Range<int> dragStartKeyRange, dragStartVelRange;
    juce::Range<int> limits { 0, 127 };
    KeyRangeDrag leftEdge, rightEdge;
    VelRangeDrag bottomEdge, topEdge;
    juce::Colour normalColour { normalColourArgb }, selectedColour { selectedColourArgb };
    const GridCells* grid = nullptr;
    juce::Range<int> keyRange { 60, 60 }, velRange { 0, 127 };
    // Where a body drag began on the grid, and where the zone's top-left corner was drawn then
    // (before its bounds were rounded to whole pixels).
    juce::Point<float> pressOnGrid, cornerAtPress;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyRangeOverlay)
};
