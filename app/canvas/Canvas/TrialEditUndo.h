// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/** What the undo of an edit made over a trial value of test mode gives back.

    Test mode writes its trial values without undo (TestModePreset). An edit the user makes
    while it runs is recorded by the undo history from the value the property held then, the
    trial value, so undoing the edit later (test mode over) would bring the trial value back
    into the project. `followEdit` puts a companion into the edit's own undo step: when the
    step is undone and the property holds the trial value again, the companion gives back what
    the user had before test mode wrote it (or takes the property away when it had none).
    Redo and every other step are left as they are.

    Call it from a property listener while the edit is being made (the companion must go into
    the history before the edit does). An edit made without undo gets no companion: one left
    alone in a step of its own is taken out of the history again at the next turn of the
    message loop. Nothing happens without the program's undo history. Message thread only.
*/
namespace TrialEditUndo
{
    void followEdit (juce::ValueTree node, const juce::Identifier& property, const juce::var& trialValue,
                     const std::optional<juce::var>& before);

    /** Whether `node` holds `value` for `property`: the same number whichever type stored it,
        else an equal value. */
    bool holds (const juce::ValueTree& node, const juce::Identifier& property, const juce::var& value);
}
