// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/DesignCoordinates.h"

#include "Parameters/TreeValues.h"

namespace DesignCoordinates
{
int get (const juce::ValueTree& node, const juce::Identifier& name, int fallback)
{
    // Both ends are allowed: 2000000 becomes 1048576. The limit applies to `fallback` as well.
    return juce::jlimit (-maxCoordinate, maxCoordinate, TreeValues::getInt (node, name, fallback));
}
}
