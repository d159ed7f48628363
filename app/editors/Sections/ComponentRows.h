// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Rows/CategorizedChoicePropertyComponent.h"

#include "shell/Neighbours/CenterCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ParameterConnectionManager;

/** The rows of a designed element as the editor pages show it: "X", "Y", "Width", "Height"
    (text, at most 4 characters) and "Control Link" (the link row with the kind filter, tied to
    the page's connection list as "comp_" + the element's `compIndex`). Bound to `element` with
    the program's undo history; the caller owns the rows. */
juce::Array<juce::PropertyComponent*> createComponentRows (const juce::ValueTree& element, int kindFilter,
                                                          ParameterConnectionManager* connectionManager,
                                                          const std::vector<DynamicLayerEntry>& dynamicLayers = {});

/** A detached node holding a placed canvas component's bounds (`x`, `y`, `w`, `h`) and an empty
    `linkID`, for the rows an editor page shows of it. */
juce::ValueTree createPlacedComponentNode (const CenterCanvas::PlacedComponent& placed);
