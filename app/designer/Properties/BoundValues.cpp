// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/BoundValues.h"

#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    // A value that reads one of two properties but writes only the newer one. With `width` = 100
    // and no `w` it shows 100; writing 120 sets `w` and leaves `width` alone. Undoing that removes
    // `w`, and the value reads `width` again.
    class FallbackSource final : public juce::Value::ValueSource,
                                 private juce::ValueTree::Listener
    {
    public:
        FallbackSource (const juce::ValueTree& treeToUse, const juce::Identifier& propertyToUse,
                        const juce::Identifier& fallbackToUse, BoundValues::StepPtr stepToUse)
            : tree (treeToUse), property (propertyToUse), fallback (fallbackToUse), step (std::move (stepToUse))
        {
            // Listeners belong to this ValueTree object, not to the shared node, so the tree is
            // kept as a member and the listener is removed from the same one.
            tree.addListener (this);
        }

        ~FallbackSource() override { tree.removeListener (this); }

        juce::var getValue() const override
        {
            return tree.hasProperty (property) ? tree[property] : tree[fallback];
        }

        void setValue (const juce::var& newValue) override
        {
            if (! tree.isValid())
                return;

            // A row writes back what it shows; that alone must not copy the older property.
            if (! tree.hasProperty (property) && tree.hasProperty (fallback) && tree[fallback] == newValue)
                return;

            // Both checks come before `begin`, so a write that changes nothing opens no undo step.
            if (! EditStepValue::wouldChange (tree, property, newValue, VUndoManager::get()))
                return;

            EditStepValue::begin (*step);
            tree.setProperty (property, newValue, VUndoManager::get());
        }

    private:
        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& which) override
        {
            // A tree listener also hears changes in child nodes, hence the comparison with `tree`.
            if (changed == tree && (which == property || which == fallback))
                sendChangeMessage (false);
        }

        juce::ValueTree tree;
        const juce::Identifier property, fallback;
        const BoundValues::StepPtr step;

        JUCE_DECLARE_NON_COPYABLE (FallbackSource)
    };

    // Wraps another value and raises writes below the minimum. With a minimum of 1, entering 0
    // stores the text "1". Reads pass through unchanged, so a smaller number already in the tree
    // is shown as it is.
    class AtLeastSource final : public juce::Value::ValueSource,
                                private juce::Value::Listener
    {
    public:
        AtLeastSource (const juce::Value& innerValue, int minimumToUse)
            : inner (innerValue), minimum (minimumToUse)
        {
            // The listener is attached to this copy of the value, which shares its source with the
            // original; that is how canvas edits and undo reach the row.
            inner.addListener (this);
        }

        ~AtLeastSource() override { inner.removeListener (this); }

        juce::var getValue() const override { return inner.getValue(); }

        void setValue (const juce::var& newValue) override
        {
            if (TreeValues::toInt (newValue) < minimum)
            {
                // Assigning a plain value writes through to the shared source; it does not rebind
                // `inner`.
                inner = juce::String (minimum);
                sendChangeMessage (false);   // the row shows what was kept, also when nothing changed
            }
            else
            {
                inner = newValue;
            }
        }

    private:
        void valueChanged (juce::Value&) override { sendChangeMessage (false); }

        juce::Value inner;
        const int minimum;

        JUCE_DECLARE_NON_COPYABLE (AtLeastSource)
    };
}

namespace BoundValues
{
juce::Value bind (juce::ValueTree node, const juce::Identifier& property, bool synchronous, StepPtr step)
{
    // The empty value is attached to no node, so a row can still use it and its edits stay there.
    if (! node.isValid())
        return {};

    return EditStepValue::bind (node, property, VUndoManager::get(), synchronous, std::move (step));
}

juce::Value bindWithFallback (juce::ValueTree node, const juce::Identifier& property, const juce::Identifier& fallback,
                              StepPtr step)
{
    if (! node.isValid())
        return {};

    // FallbackSource dereferences the step on each write, so it must never be null.
    if (step == nullptr)
        step = EditStepValue::makeStep (EditStepValue::nameFor (property));

    // The Value takes ownership of the source by reference counting.
    return juce::Value (new FallbackSource (node, property, fallback, std::move (step)));
}

juce::Value bindAtLeast (juce::ValueTree node, const juce::Identifier& property, int minimum, StepPtr step)
{
    return juce::Value (new AtLeastSource (bind (node, property, false, std::move (step)), minimum));
}
}
