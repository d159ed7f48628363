// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Sections/ComponentRows.h"

#include "editors/Rows/PropertyRowRecipe.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

// Builds the property rows for an element node, and makes a temporary node for a canvas component
// that has none. A page can pass the result of `createPlacedComponentNode` to
// `createComponentRows`, since it carries the five properties the rows bind to.
juce::Array<juce::PropertyComponent*> createComponentRows (const juce::ValueTree& element, int kindFilter,
                                                          ParameterConnectionManager* connectionManager,
                                                          const std::vector<DynamicLayerEntry>& dynamicLayers)
{
    auto rows = createPropertyRows ({ PropertyRowRecipe::text ("X", IDs::x, 4),
                                      PropertyRowRecipe::text ("Y", IDs::y, 4),
                                      PropertyRowRecipe::text ("Width", IDs::w, 4),
                                      PropertyRowRecipe::text ("Height", IDs::h, 4),
                                      PropertyRowRecipe::link ("Control Link", IDs::linkID, kindFilter) },
                                    element, VUndoManager::get());

    // Relies on the link recipe staying last in the list above. If the last row is of another type
    // or the list is empty, the cast gives null and the rows stay untied. An element with
    // `compIndex` 3 becomes "comp_3".
    if (auto* link = dynamic_cast<CategorizedChoicePropertyComponent*> (rows.getLast()))
    {
        link->connectionManager = connectionManager;
        link->componentID = "comp_" + juce::String (TreeValues::getInt (element, IDs::compIndex));
        link->dynamicLayers = dynamicLayers;
    }

    return rows;
}

juce::ValueTree createPlacedComponentNode (const CenterCanvas::PlacedComponent& placed)
{
    // A snapshot of the bounds. The null undo manager keeps filling the node out of the undo
    // history.
    const auto bounds = placed.getPlacedBounds();
    juce::ValueTree node (IDs::CanvasComponent);
    node.setProperty (IDs::x, bounds.getX(), nullptr);
    node.setProperty (IDs::y, bounds.getY(), nullptr);
    node.setProperty (IDs::w, bounds.getWidth(), nullptr);
    node.setProperty (IDs::h, bounds.getHeight(), nullptr);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    return node;
}
