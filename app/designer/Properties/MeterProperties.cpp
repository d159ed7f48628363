// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/PropertyRows.h"

#include "Parameters/Identifiers.h"

namespace
{
    // Builds the pages of the image meter, the VU meter and the MIDI meter. Two local helpers hold
    // what the pages share: one adds the general rows to all three, the other adds range and link
    // rows to the first two. Between those calls each builder adds its own image rows, either an
    // on and off pair or one film strip.
    void addCommonGeneralRows (ElementPropertySet& set, const juce::ValueTree& node)
    {
        InspectorRows::addPositionRows (set.general, node);
        set.general.add (InspectorRows::createContainerTabProperty (node));
        set.general.add (InspectorRows::createPanelIdProperty (node));
    }

    /** "Meter Range (dB)" and "Meter Link". The face's meters read the first output channel
        for "R Out" and the second for "Midi Monitor" (MeterLevels); "L Out" is the preset
        selection's link text, on which a meter would never move, so it is not offered. */
    void addMeterControlRows (ElementPropertySet& set, const juce::ValueTree& node)
    {
        // One row edits two properties, the lower end in minReading and the upper in maxReading.
        // From -96 to 24 in steps of 1 there are 120 steps.
        set.control.add (InspectorRows::range (node, "Meter Range (dB)", IDs::minReading, IDs::maxReading, -96.0, 24.0, 1.0));
        // The stored value is the label text itself, so choosing "R Out" stores that string and
        // not an index. Rewording a label alone is harmless, but changing the second list changes
        // what is saved.
        set.control.add (InspectorRows::choice (node, "Meter Link", IDs::linkID, { "R Out", "Midi Monitor" },
                                                { "R Out", "Midi Monitor" }));
    }
}

namespace ElementProperties
{
// The on and off pictures have separate name and path properties, so loading one leaves the file
// of the other as it was.
ElementPropertySet createMeterProperties (const juce::ValueTree& node, FileChooserService* chooser)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addCommonGeneralRows (set, node);

    set.style.add (opacity (node));
    set.style.add (plainImage (node, "Load On Meter", "Select the on meter image", IDs::onImageName, IDs::onImagePath,
                               chooser));
    set.style.add (plainImage (node, "Load Off Meter", "Select the off meter image", IDs::offImageName,
                               IDs::offImagePath, chooser));

    addMeterControlRows (set, node);
    return set;
}

ElementPropertySet createVUMeterProperties (const juce::ValueTree& node, FileChooserService* chooser)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addCommonGeneralRows (set, node);

    set.style.add (opacity (node));

    // Maps the results of loading a strip to node properties. Since width and height point at w
    // and h, choosing a strip also changes the size of the meter on the face.
    ImageProperties strip;
    strip.imageName = IDs::stripImageName;
    strip.imagePath = IDs::stripImagePath;
    strip.frameHeight = IDs::frameHeight;
    strip.frameWidth = IDs::imageWidth;
    strip.width = IDs::w;
    strip.height = IDs::h;
    strip.frameCount = IDs::numFrames;
    set.style.add (image (node, "Load film-strip meter", "Select a film strip meter image", strip, true, chooser));
    // Shows the frameHeight that the strip row may have just written, and lets the user correct it
    // by hand.
    set.style.add (text (node, "Frame Height", IDs::frameHeight, 4));

    addMeterControlRows (set, node);
    return set;
}

// Leaves out addMeterControlRows, so this page has neither a dB range nor a link row; its single
// control is the on/off view.
ElementPropertySet createMidiMeterProperties (const juce::ValueTree& node, FileChooserService* chooser)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addCommonGeneralRows (set, node);

    set.style.add (opacity (node));
    set.style.add (plainImage (node, "Load On Button", "Select a button image for the ON position", IDs::onImageName,
                               IDs::onImagePath, chooser));
    set.style.add (plainImage (node, "Load Off Button", "Select a button image for the OFF position", IDs::offImageName,
                               IDs::offImagePath, chooser));

    set.control.add (toggle (node, "ON/OFF View", IDs::toggleState, "On"));
    return set;
}
}
