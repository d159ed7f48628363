// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** The editor grid's snapping of an element's bounds, for the kinds whose drags and updates
    snap (labels, drum pads).

    The grid comes from the GUI tree: `editorSnapToGrid` switches it on; `editorGridW` and
    `editorGridH` give the cell (20 when absent, below 2 taken as 1); `editorGridOffsetX` and
    `editorGridOffsetY` shift it; `editorSnapToRight` and `editorSnapToBottom` make a move snap
    the right or bottom edge instead. While Alt is held nothing snaps. A coordinate goes to the
    nearest grid line, the quotient taken in single precision, a tie going to the even line.

    A move (`keepSize`) keeps the size; a resize also snaps width and height, a size of at most
    half a cell becoming 0. Message thread only (it reads the modifier keys).
*/
juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> bounds, const juce::ValueTree& gui, bool keepSize);
