// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/PropertyRows.h"
#include "designer/Properties/PropertyText.h"

#include "Parameters/Identifiers.h"

namespace ElementProperties
{
// Builds the rows for one button in three groups. The rows work on the node they are given, and
// the chooser is only passed on to the image rows.
ElementPropertySet createButtonProperties (const juce::ValueTree& node, FileChooserService* chooser)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));

    set.style.add (opacity (node));
    // Each image row covers two properties, a name and a path, and the ON and OFF images have
    // separate pairs.
    set.style.add (plainImage (node, "Load On Button", "Select a button image for the ON position", IDs::onImageName,
                               IDs::onImagePath, chooser));
    set.style.add (plainImage (node, "Load Off Button", "Select a button image for the OFF position", IDs::offImageName,
                               IDs::offImagePath, chooser));

    // Two separate properties: `toggle` for the mode and `toggleState` for the ON/OFF view.
    set.control.add (toggle (node, "Toggle Mode", IDs::toggle, "On"));
    set.control.add (toggle (node, "ON/OFF View", IDs::toggleState, "On"));
    set.control.add (createPanelIdProperty (node));   // the same property as under General

    juce::StringArray texts;
    juce::Array<juce::var> values;
    // Fills both arrays together; a label and its stored value share an index, so neither may be
    // sorted or filtered alone.
    addOnOffLinkChoices (texts, values);
    set.control.add (choice (node, "Control Link", IDs::linkID, texts, values));

    return set;
}

// Differs from a button in having a single image, tint colours and a MIDI note in place of the
// control link.
ElementPropertySet createDrumPadProperties (const juce::ValueTree& node, FileChooserService* chooser)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));

    set.style.add (opacity (node));
    set.style.add (plainImage (node, "Load Drum Pad", "Select a drum pad image", IDs::drumImageName, IDs::drumImagePath,
                               chooser));
    set.style.add (toggle (node, "Colorize", IDs::colorizeDrumPad, {}));
    // Both colour rows are added whatever "Colorize" is set to.
    set.style.add (colour (node, "Pad Color", IDs::drumPadOffColor));
    set.style.add (colour (node, "Light Color", IDs::drumPadOnColor));

    juce::StringArray notes;
    juce::Array<juce::var> numbers;

    // Covers the whole MIDI range, 0 to 127, in order, so the list position equals the note
    // number.
    for (int note = 0; note < 128; ++note)
    {
        notes.add (midiNoteText (note));
        // The number is stored, not its label: picking the entry at index 60 writes 60, so
        // midiNoteText can change without touching saved projects.
        numbers.add (note);
    }

    set.control.add (choice (node, "Midi Note", IDs::midiNote, notes, numbers));
    set.control.add (toggle (node, "ON/OFF View", IDs::toggleState, {}));

    return set;
}
}
