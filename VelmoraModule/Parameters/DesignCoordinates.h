// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Coordinates and sizes of a design as read from its tree. A project file may say anything;
    what is read here lies within +-`maxCoordinate` pixels, so sums and midpoints of a few of
    them never overflow. */
namespace DesignCoordinates
{
    constexpr int maxCoordinate = 1 << 20;

    /** A coordinate or size (`x`, `y`, `w`, `h`, ...) read as an int and limited to the range. */
    int get (const juce::ValueTree& node, const juce::Identifier& name, int fallback = 0);
}
