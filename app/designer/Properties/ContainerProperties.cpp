// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/BoundValues.h"
#include "designer/Properties/PropertyRows.h"

#include "editors/Rows/TextRow.h"

#include "Parameters/Identifiers.h"

namespace ElementProperties
{
// Builds the inspector pages of the visual EQ and the two containers. Each builder fills the
// sections of an empty ElementPropertySet with rows bound to properties of the given node and
// returns the set. Rows stand in a section in the order they are added, so moving a line moves its
// row. No state is kept between calls.
ElementPropertySet createVisualEQProperties (const juce::ValueTree& node)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));

    set.control.add (toggle (node, "Use OpenGL", IDs::useOpenGL, {}));
    // Labels and stored values pair up by position: picking "Graphic" stores 1 and "Both" stores
    // 2, so the two lists must keep the same length and order.
    set.control.add (choice (node, "Display Mode", IDs::displayMode, { "Parametric", "Graphic", "Both" }, { 0, 1, 2 }));
    set.control.add (toggle (node, "Show Spectrum", IDs::showSpectrum, {}));
    set.control.add (toggle (node, "Show Post EQ", IDs::showPostEQ, {}));
    set.control.add (toggle (node, "Enable Glow", IDs::enableGlow, {}));
    set.control.add (toggle (node, "Enable Gradient", IDs::enableGradient, {}));
    return set;
}

// Adds its four position and size rows one by one instead of through addPositionRows, because
// Width and Height need the two-name binding below.
ElementPropertySet createPanelContainerProperties (const juce::ValueTree& node)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    // The panel reads `w` and `h` before its older `width` and `height` (and writes `w`/`h`
    // once it has placed itself), so the size rows show `w`/`h`, or the older pair while a
    // node has only that, and always write `w`/`h`.
    set.general.add (text (node, "X point", IDs::x, 4));
    set.general.add (text (node, "Y point", IDs::y, 4));
    set.general.add (TextRow::create (BoundValues::bindWithFallback (node, IDs::w, IDs::width, EditStepValue::makeStep ("Change Width")), "Width", 4));
    set.general.add (TextRow::create (BoundValues::bindWithFallback (node, IDs::h, IDs::height, EditStepValue::makeStep ("Change Height")), "Height", 4));
    set.general.add (text (node, "Title", IDs::title, 50, true));
    set.general.add (toggle (node, "Expanded", IDs::expanded, "Expanded"));
    set.general.add (toggle (node, "Visible", IDs::visible, "Visible"));

    set.control.add (text (node, "Toggle Group", IDs::panelToggleGroup, 50, true));
    return set;
}

// Fills just the general and style sections; the control section is returned with no rows.
ElementPropertySet createTabbedContainerProperties (const juce::ValueTree& node)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.style.add (opacity (node));
    return set;
}
}
