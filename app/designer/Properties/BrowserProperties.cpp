// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/PropertyRows.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace ElementProperties
{
ElementPropertySet createBrowserGeneralProperties (const juce::ValueTree& node)
{
    using namespace InspectorRows;
    ElementPropertySet set;

    addPositionRows (set.general, node);
    set.general.add (createContainerTabProperty (node));
    set.general.add (createPanelIdProperty (node));
    // Labels and stored values pair up by position: "Preset Browser" writes "preset", the text
    // that createBrowserProperties tests for.
    set.general.add (choice (node, "Browser Type", IDs::browserMode, { "Expansion Browser", "Preset Browser" },
                             { "expansion", "preset" }));

    set.style.add (opacity (node));

    // The same `panelId` as "Panel ID", as free text.
    set.control.add (text (node, "Trigger Panel ID", IDs::panelId, 128));
    set.control.add (toggle (node, "Visible", IDs::visible, "Visible"));

    return set;
}

// Returns a handle to the node inside the project, so edits through it change the project itself.
// Later calls find the node that the first one appended.
juce::ValueTree getOrCreateDialogStyles (juce::ValueTree projectRoot)
{
    if (! projectRoot.isValid())
        return {};

    auto styles = projectRoot.getChildWithName (IDs::DIALOGSTYLES);

    if (! styles.isValid())
    {
        styles = juce::ValueTree (IDs::DIALOGSTYLES);
        // Appended through the undo history, so undo can take the new node out again.
        projectRoot.appendChild (styles, VUndoManager::get());
    }

    return styles;
}

ElementPropertySet createBrowserProperties (const juce::ValueTree& node, juce::ValueTree projectRoot)
{
    auto set = createBrowserGeneralProperties (node);

    // The mode is read once, while the set is built; after a change of "Browser Type" the set must
    // be built again to gain or lose the style rows. A node without the property counts as
    // "expansion". The dialog styles node is created only on the preset path, so showing an
    // expansion browser adds nothing to the project.
    if (TreeValues::getString (node, IDs::browserMode, "expansion") == "preset")
        addPresetBrowserStyleProperties (set, getOrCreateDialogStyles (projectRoot));

    return set;
}
}
