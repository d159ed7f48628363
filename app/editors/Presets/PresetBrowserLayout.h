// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUI/DialogStyleConfig.h"

#include <juce_graphics/juce_graphics.h>

/** Where the parts of the desktop program's preset browser go for a browser size and a
    style: the centred body, its header and close button, the search box, the button row,
    the column labels, the four columns and the metadata area. Every length is cut to the
    room that is left, so a small browser or a damaged style never gives negative sizes.

    Plain values, computed on any thread; paintFrame on the message thread.
*/
struct PresetBrowserLayout
{
    enum Column { categoryColumn, folderColumn, tagColumn, presetColumn };
    enum ButtonSlot { newPresetSlot, newCategorySlot, newFolderSlot, clearTagSlot };

    PresetBrowserLayout (juce::Rectangle<int> browser, const DialogStyleConfig& style);

    /** The body: the browser less the paddings, at least min(520, width) x min(360, height),
        centred. */
    static juce::Rectangle<int> getDialogBounds (juce::Rectangle<int> browser, const DialogStyleConfig& style);

    /** The four columns of an area, shared by their weights (hidden columns weigh 0 and are
        empty; the preset column weighs at least 0.2 and takes the rest). */
    static juce::Array<juce::Rectangle<int>> getColumnBounds (juce::Rectangle<int> area, const DialogStyleConfig& style);

    /** Paints what is not a child component: the dimmed overlay, the body's shadow, fill and
        outline, the header with the title, and the column labels. */
    void paintFrame (juce::Graphics& g, const DialogStyleConfig& style) const;

    juce::Rectangle<int> body, header, closeButton, searchBox, labelRow, columnArea;
    juce::Rectangle<int> buttons[4];                   // by ButtonSlot; empty when hidden
    juce::Array<juce::Rectangle<int>> columns;         // by Column
    juce::Rectangle<int> metadataLabel, metadataEditors[4], saveMetadataButton;
};
