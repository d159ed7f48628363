// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/PropertyRows.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace ElementProperties
{
// Builds the pages of the knob and the label. The knob page combines a film-strip image row with
// two alternative links, of which one is enabled according to a flag read at build time. The label
// page binds text, font and colour rows and takes its link choices from a shared helper.
ElementPropertySet createKnobProperties (const juce::ValueTree& node, const juce::ValueTree& preset,
                                         FileChooserService* chooser)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));

    set.style.add (opacity (node));

    // Tells the image row which node property receives which result of loading a strip. The frame
    // width goes to imageWidth, while width and height go to w and h, the element's own size, so
    // loading a strip also resizes the knob.
    ImageProperties strip;
    strip.imageName = IDs::stripImageName;
    strip.imagePath = IDs::stripImagePath;
    strip.frameHeight = IDs::frameHeight;
    strip.frameWidth = IDs::imageWidth;
    strip.width = IDs::w;
    strip.height = IDs::h;
    strip.frameCount = IDs::numFrames;
    set.style.add (image (node, "Load film-strip knob", "Select a film strip knob image", strip, true, chooser));
    // Edits the same property that loading a strip may write, so a later load can replace a height
    // typed here.
    set.style.add (text (node, "Frame Height", IDs::frameHeight, 4));

    // Which of the two links is live is decided once, when the page is built.
    const auto usesLayerLink = TreeValues::getBool (node, IDs::useLayerLinkID);

    auto* link = parameterLink (node, 0);
    // Exactly one link is meant to be live: a true flag disables this row and enables the layer
    // row below.
    link->setEnabled (! usesLayerLink);
    set.control.add (link);
    set.control.add (toggle (node, "Link to Layer Control", IDs::useLayerLinkID, {}));

    // No row is added when layerControlLink returns null.
    if (auto* layerLink = layerControlLink (node, preset))
    {
        layerLink->setEnabled (usesLayerLink);
        set.control.add (layerLink);
    }

    return set;
}

ElementPropertySet createLabelProperties (const juce::ValueTree& node)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));
    set.general.add (text (node, "Label text", IDs::text, 500, true));

    set.style.add (slider (node, "Font Height", IDs::fontHeight, 5.0, 72.0, 1.0, " points"));
    set.style.add (font (node, "Typeface", IDs::labelTypeface));
    set.style.add (colour (node, "Text Color", IDs::textColor));

    juce::StringArray texts;
    juce::Array<juce::var> values;
    // Fills both lists in step; entry n of texts is the label for entry n of values, so neither
    // may be changed alone afterwards.
    addOnOffLinkChoices (texts, values);
    set.control.add (choice (node, "Control Link", IDs::linkID, texts, values));
    set.control.add (toggle (node, "Toggle Mode", IDs::toggle, "On"));
    set.control.add (toggle (node, "ON/OFF View", IDs::toggleState, "On"));

    return set;
}
}
