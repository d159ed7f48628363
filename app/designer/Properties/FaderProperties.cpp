// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/PropertyRows.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace ElementProperties
{
// Builds the pages of the fader and the on-screen keyboard. The fader can follow either a
// parameter or a layer control; its page reads the useLayerLinkID flag once and enables the
// matching link row. The keyboard page has no such choice and binds its rows directly.
ElementPropertySet createFaderProperties (const juce::ValueTree& node, const juce::ValueTree& preset,
                                          FileChooserService* chooser)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));

    set.style.add (opacity (node));
    set.style.add (plainImage (node, "Load fader image", "Select a fader image", IDs::faderImageName,
                               IDs::faderImagePath, chooser));

    // Which of the two links is live is decided once, when the page is built.
    const auto usesLayerLink = TreeValues::getBool (node, IDs::useLayerLinkID);

    auto* link = parameterLink (node, 0);
    // The two links get opposite states: with the flag true this row is disabled and the layer row
    // enabled, with it false the other way round.
    link->setEnabled (! usesLayerLink);
    set.control.add (link);
    // Edits the flag that was read above; the copy in usesLayerLink does not follow, so the
    // enabled states change when the page is next built.
    set.control.add (toggle (node, "Link to Layer Control", IDs::useLayerLinkID, {}));

    // layerControlLink can return null, in which case the page has no layer row; a null pointer
    // must not reach setEnabled or the list.
    if (auto* layerLink = layerControlLink (node, preset))
    {
        layerLink->setEnabled (usesLayerLink);
        set.control.add (layerLink);
    }

    return set;
}

ElementPropertySet createKeyboardProperties (const juce::ValueTree& node)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));

    set.style.add (colour (node, "White key Color", IDs::whiteNoteColor));
    set.style.add (colour (node, "Black key Color", IDs::blackNoteColor));
    set.style.add (colour (node, "Line Color", IDs::lineColor));
    set.style.add (colour (node, "Key over Color", IDs::keyOverColor));
    set.style.add (colour (node, "Key Down Color", IDs::keyDownColor));
    set.style.add (colour (node, "Key not mapped Color", IDs::keynotMappedColor));
    // A fraction from 0 to 1 in steps of 0.001, so the slider has 1000 steps.
    set.style.add (slider (node, "Key Size", IDs::keyWidth, 0.0, 1.0, 0.001));

    // Both thumbs write through the undo history, so each drag is one undoable step.
    set.control.add (range (node, "Keyboard Range", IDs::keyRangeStart, IDs::keyRangeEnd, 0.0, 127.0, 1.0));

    return set;
}
}
