// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace PresetPropertyValue
{
    /** A property of `tree` as the value a property row shows and edits. On a PRESET node a
        parameter the node does not hold yet reads as the value the engine plays with
        (`PresetParameters::getDefaultValue`), so the row shows that instead of nothing; the
        node is written only when the row sets a value. Any other property binds as it stands.
        Each edit is an undo step of its own (EditStepValue). Changes of the property reach the
        value asynchronously, as the framework's own binding. */
    juce::Value bind (juce::ValueTree tree, const juce::Identifier& property, juce::UndoManager* undoManager);
}
