// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/EditStepValue.h"

#include "Parameters/VUndoManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Stands between a row's Value and one tree property: reads come straight from the tree, and a
    // write that changes something opens its step first. The value itself is never cached, so undo
    // and edits made elsewhere show up on the next read.
    class StepPropertySource final : public juce::Value::ValueSource,
                                     private juce::ValueTree::Listener
    {
    public:
        StepPropertySource (const juce::ValueTree& treeToUse, const juce::Identifier& propertyToUse,
                            juce::UndoManager* undoToUse, bool synchronousUpdates, EditStepValue::StepPtr stepToUse)
            : tree (treeToUse), property (propertyToUse), undo (undoToUse), synchronous (synchronousUpdates),
              step (std::move (stepToUse))
        {
            tree.addListener (this);
        }

        ~StepPropertySource() override { tree.removeListener (this); }

        juce::var getValue() const override { return tree[property]; }

        void setValue (const juce::var& newValue) override
        {
            if (! tree.isValid())
                return;

            // Writing what is there already is no edit, and opens no step.
            if (! EditStepValue::wouldChange (tree, property, newValue, undo))
                return;

            // The step must be open before setProperty, or the change would be recorded under the
            // previous one. Without a history there is nothing to group.
            if (undo != nullptr)
                EditStepValue::begin (*step);

            tree.setProperty (property, newValue, undo);
        }

    private:
        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& which) override
        {
            // A tree listener also hears changes in child trees, so a child's property of the same
            // name has to be filtered out.
            if (changed == tree && which == property)
                sendChangeMessage (synchronous);
        }

        void valueTreeRedirected (juce::ValueTree&) override { sendChangeMessage (synchronous); }

        juce::ValueTree tree;
        const juce::Identifier property;
        juce::UndoManager* const undo;
        const bool synchronous;
        // Shared ownership keeps the Step alive, and with it the address that begin uses as its
        // identity.
        const EditStepValue::StepPtr step;

        JUCE_DECLARE_NON_COPYABLE (StepPropertySource)
    };
}

namespace EditStepValue
{
StepPtr makeStep (const juce::String& name)
{
    return std::make_shared<const Step> (name);
}

juce::String nameFor (const juce::Identifier& property)
{
    juce::String words;

    for (auto c : property.toString())
    {
        // The test for earlier words keeps a leading capital from adding a second space after
        // "Change". Each capital starts a word, so "URL" would become "u r l".
        if (juce::CharacterFunctions::isUpperCase (c) && words.isNotEmpty())
            words << ' ';

        words << juce::String::charToString (juce::CharacterFunctions::toLowerCase (c));
    }

    return "Change " + words;
}

void begin (const Step& step)
{
    // The gesture is the last press of the pointer: everything one press and its drag write
    // through the same rows is one step.
    const auto gesture = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime().toMilliseconds();
    // The step's address is passed, not just its name: rows that are to share a step need the same
    // Step object, since two made with equal names stay distinct.
    VUndoManager::beginEdit (&step, gesture, step.name);
}

bool wouldChange (const juce::ValueTree& tree, const juce::Identifier& property, const juce::var& newValue,
                  juce::UndoManager* undo)
{
    const auto* current = tree.getPropertyPointer (property);

    // A missing property counts as a change even when the new value is void, since writing creates
    // it.
    if (current == nullptr)
        return true;

    // For a stored 123 and the new text "123", the first test finds them equal and reports no
    // change; the second sees different types and reports one.
    return undo != nullptr ? *current != newValue : ! current->equalsWithSameType (newValue);
}

juce::Value bind (juce::ValueTree tree, const juce::Identifier& property, juce::UndoManager* undo, bool synchronous,
                  StepPtr step)
{
    // Each bind without a step makes its own, so rows meant to write together must be given one
    // explicitly.
    if (step == nullptr)
        step = makeStep (nameFor (property));

    return juce::Value (new StepPropertySource (tree, property, undo, synchronous, std::move (step)));
}
}
