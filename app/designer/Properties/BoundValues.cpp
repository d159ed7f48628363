// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/BoundValues.h"

#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    class FallbackSource final : public juce::Value::ValueSource,
                                 private juce::ValueTree::Listener
    {
    public:
        FallbackSource (const juce::ValueTree& treeToUse, const juce::Identifier& propertyToUse,
                        const juce::Identifier& fallbackToUse)
            : tree (treeToUse), property (propertyToUse), fallback (fallbackToUse)
        {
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

            tree.setProperty (property, newValue, VUndoManager::get());
        }

    private:
        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& which) override
        {
            if (changed == tree && (which == property || which == fallback))
                sendChangeMessage (false);
        }

        juce::ValueTree tree;
        const juce::Identifier property, fallback;

        JUCE_DECLARE_NON_COPYABLE (FallbackSource)
    };

    class AtLeastSource final : public juce::Value::ValueSource,
                                private juce::Value::Listener
    {
    public:
        AtLeastSource (const juce::Value& innerValue, int minimumToUse)
            : inner (innerValue), minimum (minimumToUse)
        {
            inner.addListener (this);
        }

        ~AtLeastSource() override { inner.removeListener (this); }

        juce::var getValue() const override { return inner.getValue(); }

        void setValue (const juce::var& newValue) override
        {
            if (TreeValues::toInt (newValue) < minimum)
            {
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
juce::Value bind (juce::ValueTree node, const juce::Identifier& property, bool synchronous)
{
    if (! node.isValid())
        return {};

    return node.getPropertyAsValue (property, VUndoManager::get(), synchronous);
}

juce::Value bindWithFallback (juce::ValueTree node, const juce::Identifier& property, const juce::Identifier& fallback)
{
    if (! node.isValid())
        return {};

    return juce::Value (new FallbackSource (node, property, fallback));
}

juce::Value bindAtLeast (juce::ValueTree node, const juce::Identifier& property, int minimum)
{
    return juce::Value (new AtLeastSource (bind (node, property), minimum));
}
}
