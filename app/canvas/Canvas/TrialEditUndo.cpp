// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Canvas/TrialEditUndo.h"

#include "Parameters/VUndoManager.h"

#include <cmath>
#include <memory>

namespace TrialEditUndo
{
namespace
{
    /** Shared by a companion and the check that follows its insertion. */
    struct State
    {
        bool expectingEdit = true;   // until the turn of the message loop that made it ends
        bool joinedByEdit = false;   // the edit went into the same step, right after it
        bool alive = true;
    };

    /** Goes into the history just before the edit it follows, so its undo runs just after the
        edit's undo. */
    class Companion final : public juce::UndoableAction
    {
    public:
        Companion (juce::ValueTree n, const juce::Identifier& p, const juce::var& trial, const std::optional<juce::var>& b,
                   std::shared_ptr<State> s)
            : node (std::move (n)), property (p), trialValue (trial), before (b), state (std::move (s))
        {
        }

        ~Companion() override { state->alive = false; }

        bool perform() override { return true; }

        bool undo() override
        {
            if (state->joinedByEdit && holds (node, property, trialValue))
            {
                if (before.has_value())
                    node.setProperty (property, *before, nullptr);
                else
                    node.removeProperty (property, nullptr);
            }

            return true;
        }

        int getSizeInUnits() override { return 1; }

        juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override
        {
            // Asked by the history when the next action joins this one's step: made in the
            // same call, that action is the edit.
            if (state->expectingEdit)
                state->joinedByEdit = true;

            return nullptr;
        }

    private:
        juce::ValueTree node;
        juce::Identifier property;
        juce::var trialValue;
        std::optional<juce::var> before;
        std::shared_ptr<State> state;
    };
}

bool holds (const juce::ValueTree& node, const juce::Identifier& property, const juce::var& value)
{
    const auto* current = node.getPropertyPointer (property);

    if (current == nullptr)
        return false;

    const auto isNumber = [] (const juce::var& v) { return v.isDouble() || v.isInt() || v.isInt64(); };

    if (isNumber (*current) && isNumber (value))
    {
        const auto a = (double) *current, b = (double) value;
        return std::abs (a - b) <= 1.0e-9 * juce::jmax (1.0, std::abs (b));
    }

    return *current == value;
}

void followEdit (juce::ValueTree node, const juce::Identifier& property, const juce::var& trialValue,
                 const std::optional<juce::var>& before)
{
    auto* history = VUndoManager::get();

    if (history == nullptr || VUndoManager::isReplaying())
        return;

    auto state = std::make_shared<State>();
    const auto startsStep = history->getNumActionsInCurrentTransaction() == 0;
    auto* companion = new Companion (node, property, trialValue, before, state);

    if (! history->perform (companion))
        return;

    const auto stepName = history->getCurrentTransactionName();

    juce::MessageManager::callAsync ([state, companion, startsStep, stepName]
    {
        state->expectingEdit = false;
        auto* undo = VUndoManager::get();

        if (undo == nullptr || ! state->alive || state->joinedByEdit || ! startsStep)
            return;

        // The change was made without undo: the step the companion opened holds nothing else,
        // so it goes again, and the step that was about to begin begins with the next edit.
        juce::Array<const juce::UndoableAction*> actions;
        undo->getActionsInCurrentTransaction (actions);

        if (actions.size() == 1 && actions.getFirst() == companion)
        {
            undo->undoCurrentTransactionOnly();
            undo->beginNewTransaction (stepName);
        }
    });
}
}
