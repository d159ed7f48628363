// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/BoundValues.h"
#include "designer/Properties/ImageFileButtons.h"
#include "designer/Properties/PropertyRows.h"

#include "editors/Rows/TextRow.h"

#include "Parameters/Identifiers.h"

namespace
{
    /** The smallest grid cell the rows store: a cell of 0 or 1 pixel would draw a line on every
        pixel of the canvas and make snapping meaningless. */
    constexpr int minimumGridCell = 2;
}

namespace ElementProperties
{
// The array holds raw pointers to new rows, so the caller must pass them on to an owner. Every row
// writes to the `gui` node itself.
juce::Array<juce::PropertyComponent*> createEditorSettingsProperties (const juce::ValueTree& gui)
{
    using namespace InspectorRows;
    juce::Array<juce::PropertyComponent*> rows;

    // The empty button text leaves the box without a caption; the row's label names it.
    rows.add (toggle (gui, "Show Grid", IDs::editorShowGrid, {}));
    rows.add (toggle (gui, "Dark Grid", IDs::editorDarkGrid, {}));
    // The text() helper binds without a lower limit, so the two cell sizes are bound here with
    // bindAtLeast. The undo text is spelled out by hand in the same "Change ..." form the other
    // rows use.
    rows.add (TextRow::create (BoundValues::bindAtLeast (gui, IDs::editorGridW, minimumGridCell,
                                                         EditStepValue::makeStep ("Change Grid Width")),
                               "Grid Width", 4));
    rows.add (TextRow::create (BoundValues::bindAtLeast (gui, IDs::editorGridH, minimumGridCell,
                                                         EditStepValue::makeStep ("Change Grid Height")),
                               "Grid Height", 4));
    // Offsets need no minimum, unlike the cell sizes: 0 or a negative shift does not affect the
    // spacing of the grid.
    rows.add (text (gui, "Horizontal Offset", IDs::editorGridOffsetX, 4));
    rows.add (text (gui, "Vertical Offset", IDs::editorGridOffsetY, 4));
    rows.add (toggle (gui, "Snapping On/Off", IDs::editorSnapToGrid, {}));
    rows.add (toggle (gui, "Snap to Right", IDs::editorSnapToRight, {}));
    rows.add (toggle (gui, "Snap to Bottom", IDs::editorSnapToBottom, {}));
    return rows;
}

juce::Array<juce::PropertyComponent*> createGUISettingsProperties (const juce::ValueTree& gui, FileChooserService* chooser)
{
    using namespace InspectorRows;
    juce::Array<juce::PropertyComponent*> rows;

    // The canvas size has its own properties, guiW and guiH, so addPositionRows, which binds x, y,
    // w and h, does not fit here.
    rows.add (text (gui, "Width", IDs::guiW, 4));
    rows.add (text (gui, "Height", IDs::guiH, 4));
    // One pick writes the name and the path: one step.
    const auto loadStep = EditStepValue::makeStep ("Load Background");
    // The button is handed no width or height value, so these bindings cover the image's name and
    // path but not the canvas size.
    rows.add (new LoadBGButton ("Load Background", BoundValues::bind (gui, IDs::bgImageName, false, loadStep),
                                BoundValues::bind (gui, IDs::bgImagePath, false, loadStep), chooser));
    rows.add (toggle (gui, "BG Image On/Off", IDs::bgImageOnOff, {}));
    rows.add (colour (gui, "Background Color", IDs::bgColor));
    rows.add (toggle (gui, "Hue/Saturation On", IDs::hueSaturationOn, {}));
    rows.add (slider (gui, "Hue", IDs::hue, 0.0, 100.0, 0.1));
    rows.add (slider (gui, "Saturation", IDs::saturation, 0.0, 100.0, 0.1));
    // Lightness runs to both sides of 0, which sits in the middle of the track; hue and saturation
    // start at 0 and use a scale up to 100.
    rows.add (slider (gui, "Lightness", IDs::lightness, -100.0, 100.0, 0.1));
    return rows;
}
}
