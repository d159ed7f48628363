// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/PropertyRows.h"

#include "Parameters/Identifiers.h"

namespace ElementProperties
{
// Builds the pages of the drop-down and the analyzer, both styled by colours instead of images.
// The rows bind straight to the node's properties, and the sections are separate lists, so order
// matters within a section but not between sections.
ElementPropertySet createDropDownProperties (const juce::ValueTree& node)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));

    set.style.add (colour (node, "Background Color", IDs::bgColor));
    set.style.add (colour (node, "Text Color", IDs::textColor));
    set.style.add (colour (node, "Outline Color", IDs::outlineColor));
    set.style.add (colour (node, "Arrow Color", IDs::arrowColor));
    set.style.add (colour (node, "Popup Color", IDs::popupBgColor));
    set.style.add (colour (node, "Popup Text Color", IDs::popupTextColor));
    set.style.add (colour (node, "Popup Hover Color", IDs::popupHighlightBgColor));
    set.style.add (colour (node, "Popup Hover Text Color", IDs::popupHighlightTextColor));
    set.style.add (font (node, "Typeface", IDs::dropDownTypeface));

    // Joins the general section after the tab and panel rows, although the style rows are added in
    // between.
    set.general.add (toggle (node, "Center Text On/Off", IDs::centeredText, "On"));

    set.control.add (parameterLink (node, 2));
    // Stores the number, not the label: "Instrument" is 0 and "FX Chain" is 1.
    set.control.add (choice (node, "Preset Type", IDs::presetType, { "Instrument", "FX Chain" }, { 0, 1 }));

    return set;
}

// Uses the same bgColor property name as the drop-down, but on its own node, so the two never
// share a colour. The control section stays without rows.
ElementPropertySet createAnalyzerProperties (const juce::ValueTree& node)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));

    set.style.add (colour (node, "Background Color", IDs::bgColor));
    set.style.add (colour (node, "Frequency Color", IDs::freqColor));

    return set;
}
}
