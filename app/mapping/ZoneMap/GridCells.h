// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** Where each note and each velocity lies on the zone map's grid, and which of them lies under
    a point: the one mapping that the grid's lines, the zones' bounds and every drag on the grid
    go by, so that an edge or a zone dropped on a key or a velocity lands on the one drawn there.

    Notes are the keyboard's key columns (see `KeyColumns`); the keyboard is as wide as the grid
    and lies under it, so its pixels are the grid's. Velocities are 128 rows of equal height,
    127 at the top and 0 at the bottom. Beyond the grid, a point lies over the nearest end note
    or velocity.
*/
class GridCells
{
public:
    explicit GridCells (const juce::KeyboardComponentBase& keyboardUnderTheGrid) noexcept
        : keyboard (keyboardUnderTheGrid) {}

    void setHeight (float gridHeight) noexcept { height = gridHeight; }

    /** False while the grid has no width or no height: nothing lies under any point then. */
    bool hasExtent() const;

    /** The horizontal extent of a note (0 to 127) and the vertical extent of a velocity
        (0 to 127), in grid pixels. Neighbours share their ends and never overlap. */
    juce::Range<float> columnOf (int midiNote) const;
    juce::Range<float> rowOf (int velocity) const;

    /** The note whose column holds `x` and the velocity whose row holds `y` (each holds its
        start, not its end). */
    int noteAt (float x) const;
    int velocityAt (float y) const;

private:
    const juce::KeyboardComponentBase& keyboard;
    float height = 0.0f;
};
