// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/PropertyRows.h"

#include "Parameters/Identifiers.h"

namespace ElementProperties
{
// The rows are sorted into the general, style and control lists of the set, and whoever receives
// the set takes over the raw pointers.
ElementPropertySet createStaticImageProperties (const juce::ValueTree& node, FileChooserService* chooser)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    // Position, size and image follow the node at once: a static image is often moved and
    // resized on the canvas while its rows are watched.
    addPositionRows (set.general, node, true);
    set.general.add (createContainerTabProperty (node));

    // plainImage also binds w and h, the same properties as the Width and Height rows above, so a
    // size written by a pick shows up in those rows too.
    set.style.add (plainImage (node, "Load Image", "Select an image", IDs::staticImageName, IDs::staticImagePath, chooser,
                               true));
    set.style.add (toggle (node, "Hue/Saturation On", IDs::hueSaturationOn, "Off"));
    // The sliders update asynchronously even here, because slider() offers no synchronous option.
    set.style.add (slider (node, "Hue", IDs::hue, 0.0, 100.0, 0.1));
    set.style.add (slider (node, "Saturation", IDs::saturation, 0.0, 100.0, 0.1));
    set.style.add (slider (node, "Lightness", IDs::lightness, -100.0, 100.0, 0.1));

    set.control.add (createPanelIdProperty (node));   // the panel the image is tied to
    return set;
}

// No image is loaded here, so no file chooser is needed, and the position rows keep the
// asynchronous default.
ElementPropertySet createVendorButtonProperties (const juce::ValueTree& node)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));
    set.general.add (text (node, "Vendor Name", IDs::vendorName, 500, true));
    // The last two arguments allow up to 2000 characters over several lines.
    set.general.add (text (node, "Vendor URL", IDs::vendorUrl, 2000, true));

    set.style.add (colour (node, "Button Off Color", IDs::buttonOffColor));
    set.style.add (colour (node, "Button On Color", IDs::buttonOnColor));
    set.style.add (colour (node, "Text Off Color", IDs::textOffColor));
    set.style.add (colour (node, "Text On Color", IDs::textOnColor));
    set.style.add (colour (node, "Border Color", IDs::borderColor));

    // The state is a property of the node like the colours, so switching the view is an edit in
    // the undo history.
    set.control.add (toggle (node, "ON/OFF View", IDs::toggleState, "On"));
    return set;
}
}
