// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/ZoneMap/GridCells.h"

#include "mapping/ZoneMap/KeyColumns.h"

namespace
{
    constexpr int highest = 127;
    constexpr float rowsOnTheGrid = 128.0f;
}

bool GridCells::hasExtent() const
{
    return height > 0.0f && columnOf (highest).getEnd() > columnOf (0).getStart();
}

juce::Range<float> GridCells::columnOf (int midiNote) const
{
    return KeyColumns::columnOf (keyboard, midiNote);
}

juce::Range<float> GridCells::rowOf (int velocity) const
{
    const auto rowsAbove = (float) (highest - velocity);
    return { rowsAbove * height / rowsOnTheGrid, (rowsAbove + 1.0f) * height / rowsOnTheGrid };
}

// Both lookups walk the cells as they are drawn, so a point inside a drawn cell always gives
// that cell, whatever the rounding of the pixels in between.
int GridCells::noteAt (float x) const
{
    for (int note = 0; note < highest; ++note)
        if (x < columnOf (note).getEnd())
            return note;

    return highest;
}

int GridCells::velocityAt (float y) const
{
    for (int velocity = highest; velocity > 0; --velocity)
        if (y < rowOf (velocity).getEnd())
            return velocity;

    return 0;
}
