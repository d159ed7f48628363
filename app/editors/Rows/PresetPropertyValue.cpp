// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/PresetPropertyValue.h"
#include "editors/Rows/EditStepValue.h"

#include "Parameters/Identifiers.h"
#include "Parameters/PresetParameters.h"

namespace
{
    /** Reads the property, or the engine's default while it is absent; writes the property. */
    class DefaultedPropertySource final : public juce::Value::ValueSource,
                                          private juce::ValueTree::Listener
    {
    public:
        // The tree argument is copied, but a ValueTree copy refers to the same node, so reads and
        // writes here act on the caller's project data.
        DefaultedPropertySource (const juce::ValueTree& treeToUse, const juce::Identifier& propertyToUse,
                                 juce::UndoManager* undo, const juce::var& fallbackToUse)
            : tree (treeToUse), property (propertyToUse), undoManager (undo), fallback (fallbackToUse)
        {
            // The framework attaches listeners to a ValueTree object, not to the node behind it,
            // so the member registers here and the destructor unregisters from that same member.
            tree.addListener (this);
        }

        ~DefaultedPropertySource() override { tree.removeListener (this); }

        // Presence decides, not content: a stored zero or empty text still wins over the fallback.
        // With a fallback of 0.5 and no such property, this returns 0.5 and leaves the node as it
        // is.
        juce::var getValue() const override
        {
            if (const auto* stored = tree.getPropertyPointer (property))
                return *stored;

            return fallback;
        }

        void setValue (const juce::var& newValue) override
        {
            if (! EditStepValue::wouldChange (tree, property, newValue, undoManager))
                return;

            // Each edit of a row is an undo step of its own.
            if (undoManager != nullptr)
                EditStepValue::begin (*step);

            // This comes after the step has been begun, so that the change is recorded inside it
            // and not in the one before.
            tree.setProperty (property, newValue, undoManager);
        }

    private:
        // A tree listener also hears changes in child nodes, so the node is compared as well as
        // the property name; without that, a child's property of the same name would trigger an
        // update.
        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& which) override
        {
            if (changed == tree && which == property)
                sendChangeMessage (false);
        }

        void valueTreeRedirected (juce::ValueTree&) override { sendChangeMessage (false); }

        juce::ValueTree tree;
        const juce::Identifier property;
        juce::UndoManager* const undoManager;
        const juce::var fallback;
        // Members are initialised in declaration order, and this one is built from `property`, so
        // it has to stay below it.
        const EditStepValue::StepPtr step = EditStepValue::makeStep (EditStepValue::nameFor (property));

        JUCE_DECLARE_NON_COPYABLE (DefaultedPropertySource)
    };
}

// An invalid tree has no type, so it fails the first test and takes the ordinary binding, as does
// a PRESET property without a known default.
juce::Value PresetPropertyValue::bind (juce::ValueTree tree, const juce::Identifier& property, juce::UndoManager* undoManager)
{
    if (! tree.hasType (IDs::PRESET) || ! PresetParameters::hasDefaultValue (property))
        return EditStepValue::bind (tree, property, undoManager);

    // The Value holds its source by reference count, so the new object is freed with the last
    // Value that refers to it.
    return juce::Value (new DefaultedPropertySource (tree, property, undoManager,
                                                     (double) PresetParameters::getDefaultValue (property)));
}
