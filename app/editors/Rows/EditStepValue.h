// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** Project-tree properties as the values property rows edit, each edit an undo step of its own.

    A row's write opens its step (VUndoManager::beginEdit) before it changes the tree, named
    after the row ("Change Font Height"). Writes of one row during one pointer gesture (a slider
    drag, the several properties one image pick sets) form one step; the next press, or an edit
    through another row, starts the next. Rows that write together share one `Step`.

    Changes made elsewhere reach the value as with the framework's own binding. Message thread. */
namespace EditStepValue
{
    /** What groups writes into one step, and the step's name. */
    struct Step
    {
        explicit Step (juce::String stepName) : name (std::move (stepName)) {}
        const juce::String name;
    };

    using StepPtr = std::shared_ptr<const Step>;

    StepPtr makeStep (const juce::String& name);

    /** "Change " followed by the property's name in words ("fontHeight": "Change font height"). */
    juce::String nameFor (const juce::Identifier& property);

    /** Opens (or continues) the step of an edit through `step`. */
    void begin (const Step& step);

    /** Whether writing `newValue` would change the tree as the framework decides it: through
        a history a value equal to the stored one changes nothing, even of another type (a row
        showing 123 gives back the text "123" whenever the property changes elsewhere). Such a
        write is no edit and must open no step. */
    bool wouldChange (const juce::ValueTree& tree, const juce::Identifier& property, const juce::var& newValue,
                      juce::UndoManager* undo);

    /** `property` of `tree`, written through `undo` after `step` is opened (a step of its own
        named after the property when null). `synchronous`: changes reach the value at once. */
    juce::Value bind (juce::ValueTree tree, const juce::Identifier& property, juce::UndoManager* undo,
                      bool synchronous = false, StepPtr step = nullptr);
}
