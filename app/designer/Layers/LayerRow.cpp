// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Layers/LayerRow.h"

// Splits one row into cells by handing out columns from the left and pinning the opacity bar to
// the right; the name gets what remains between them. At width 300 and depth 0 the columns end at
// x = 88, the bar starts at 248 and the name is 156 px wide.
LayerRowLayout LayerRowLayout::compute (int rowNumber, int width, int depth)
{
    constexpr int margin = 2;
    const auto top = rowHeight * rowNumber;

    LayerRowLayout layout;
    layout.row = { 0, top, width, rowHeight };

    // Columns from the left, each no wider than what is still free inside the margins.
    const auto right = width - margin;
    auto x = margin;

    const auto takeColumn = [&] (int wanted)
    {
        // Once the free space is used up, further columns get width 0 and x stops at the right
        // margin.
        const auto w = juce::jlimit (0, juce::jmax (0, right - x), wanted);
        const juce::Rectangle<int> column (x, top, w, rowHeight);
        x += w;
        return column;
    };

    const auto centredCell = [top] (juce::Rectangle<int> column, int size, int yOffset)
    {
        return juce::Rectangle<int> (column.getX() + (column.getWidth() - size) / 2, top + yOffset, size, size);
    };

    const auto dragColumn = takeColumn (20);
    const auto expandColumn = takeColumn (18);
    // Indents by 12 px per level. The handle and arrow come before it, so they line up at every
    // depth.
    takeColumn (12 * juce::jmax (0, depth));
    const auto eyeColumn = takeColumn (24);
    const auto lockColumn = takeColumn (24);

    const auto barWidth = juce::jlimit (0, juce::jmax (0, right - x), 50);
    const auto barX = right - barWidth;

    // Offset 7 centres a 16 px cell in the 30 px row, and 5 a 20 px one.
    layout.dragHandle = centredCell (dragColumn, 16, 7);
    layout.expandArrow = centredCell (expandColumn, 16, 7);
    layout.visibility = centredCell (eyeColumn, 20, 5);
    layout.lock = centredCell (lockColumn, 20, 5);
    layout.opacity = { barX, top + 7, barWidth, 16 };
    layout.name = { x + 2, top + 2, juce::jmax (0, barX - x - 4), 26 };
    return layout;
}
