// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Canvas/SnapBoundsToGrid.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
    /** The nearest whole number, ties to the even one. */
    int nearest (float value)
    {
        // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
        return (int) std::nearbyint (value);
    }

    int cellSize (const juce::ValueTree& gui, const juce::Identifier& property)
    {
        const auto size = DesignCoordinates::get (gui, property, 20);
        // Zero and negative sizes become 1 too, so snap() and the size rounding never divide by
        // zero.
        return size < 2 ? 1 : size;
    }

    int snap (int value, int offset, int cell)
    {
        return offset + cell * nearest ((float) (value - offset) / (float) cell);
    }
}

juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> r, const juce::ValueTree& gui, bool keepSize)
{
    if (! TreeValues::getBool (gui, IDs::editorSnapToGrid) || juce::ModifierKeys::currentModifiers.isAltDown())
        return r;

    const auto gw = cellSize (gui, IDs::editorGridW);
    const auto gh = cellSize (gui, IDs::editorGridH);
    const auto ox = DesignCoordinates::get (gui, IDs::editorGridOffsetX);
    const auto oy = DesignCoordinates::get (gui, IDs::editorGridOffsetY);

    if (keepSize)
    {
        // The edge is snapped and the width taken off again: x 13, width 30, cell 20 and offset 0
        // put the right edge from 43 to 40 and x at 10.
        const auto x = TreeValues::getBool (gui, IDs::editorSnapToRight) ? snap (r.getRight(), ox, gw) - r.getWidth()
                                                                         : snap (r.getX(), ox, gw);
        const auto y = TreeValues::getBool (gui, IDs::editorSnapToBottom) ? snap (r.getBottom(), oy, gh) - r.getHeight()
                                                                          : snap (r.getY(), oy, gh);
        return r.withPosition (x, y);
    }

    // The offset is left out of the sizes. As position and size are both whole cells, the far
    // edges land on grid lines as well. With cell 20, width 30 is 1.5 cells and becomes 40.
    return { snap (r.getX(), ox, gw), snap (r.getY(), oy, gh),
             gw * nearest ((float) r.getWidth() / (float) gw), gh * nearest ((float) r.getHeight() / (float) gh) };
}
