// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Rows/EditStepValue.h"

#include <juce_data_structures/juce_data_structures.h>

/** How the inspector's rows reach the project tree: framework values over node properties,
    written through the program's undo history (`VUndoManager::get`). Every edit is an undo
    step of its own (EditStepValue), named after its row; rows that write together (the
    several properties of one image pick) share a step. Changes made elsewhere (canvas, undo)
    reach the rows through the same values. Message thread only. */
namespace BoundValues
{
    using EditStepValue::StepPtr;

    /** `property` of `node`; `synchronous` delivers changes to the row at once instead of on
        the next turn of the message loop; `step` names the edit's undo step (by default after
        the property). An invalid node gives a value that changes nothing. */
    juce::Value bind (juce::ValueTree node, const juce::Identifier& property, bool synchronous = false,
                      StepPtr step = nullptr);

    /** Reads `property`, or `fallback` while the node lacks `property`; writes `property`.
        For elements that read a newer property before an older one (`w` before `width`). */
    juce::Value bindWithFallback (juce::ValueTree node, const juce::Identifier& property,
                                  const juce::Identifier& fallback, StepPtr step = nullptr);

    /** As bind, but a number below `minimum` (or a text that is no number) is written as
        `minimum`, as text. */
    juce::Value bindAtLeast (juce::ValueTree node, const juce::Identifier& property, int minimum,
                             StepPtr step = nullptr);
}
