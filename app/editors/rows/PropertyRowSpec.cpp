// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/rows/PropertyRowSpec.h"

#include "editors/rows/CategorizedChoicePropertyComponent.h"
#include "editors/rows/SectionHeaderPropertyComponent.h"
#include "editors/rows/SliderRows.h"
#include "editors/rows/ValidatedTextPropertyComponent.h"

// Describes property rows as plain data and turns them into JUCE property components later. The
// named factories fill only the fields their kind needs and leave the rest at their defaults;
// several start from a simpler factory and then change the kind. Nothing touches a tree until
// createPropertyRow binds the spec's property to one, with the undo manager given, and picks the
// component by kind. createPropertyRows does this for a whole list.
PropertyRowSpec PropertyRowSpec::text (const juce::String& label, const juce::Identifier& property, int maxChars)
{
    PropertyRowSpec spec;
    spec.kind = Kind::text;
    spec.label = label;
    spec.property = property;
    spec.maxChars = maxChars;
    return spec;
}

PropertyRowSpec PropertyRowSpec::validatedText (const juce::String& label, const juce::Identifier& property, int maxChars,
                                                std::function<juce::TextEditor::InputFilter*()> makeFilter)
{
    // Starts as a plain text row, so label, property and length limit are set in one place; only
    // the kind and the filter factory differ.
    auto spec = text (label, property, maxChars);
    spec.kind = Kind::validatedText;
    spec.makeInputFilter = std::move (makeFilter);
    return spec;
}

// `values` pairs with `texts` by position. It may be left empty, in which case createPropertyRow
// stores each text's index.
PropertyRowSpec PropertyRowSpec::choice (const juce::String& label, const juce::Identifier& property,
                                         const juce::StringArray& texts, const juce::Array<juce::var>& values)
{
    PropertyRowSpec spec;
    spec.kind = Kind::choice;
    spec.label = label;
    spec.property = property;
    spec.choices = texts;
    spec.choiceValues = values;
    return spec;
}

PropertyRowSpec PropertyRowSpec::onOff (const juce::String& label, const juce::Identifier& property)
{
    PropertyRowSpec spec;
    spec.kind = Kind::onOff;
    spec.label = label;
    spec.property = property;
    return spec;
}

PropertyRowSpec PropertyRowSpec::slider (const juce::String& label, const juce::Identifier& property, double minimum,
                                         double maximum, double interval, double skew, const juce::String& unit)
{
    PropertyRowSpec spec;
    spec.kind = Kind::thumbSlider;
    spec.label = label;
    spec.property = property;
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.interval = interval;
    spec.skew = skew;
    spec.unit = unit;
    return spec;
}

PropertyRowSpec PropertyRowSpec::slider (const juce::String& label, const juce::Identifier& property,
                                         const juce::NormalisableRange<float>& range, const juce::String& unit)
{
    // Only start, end, interval and skew are carried over, widened from float to double; a range's
    // symmetric skew or its own mapping functions do not reach the row.
    return slider (label, property, range.start, range.end, range.interval, range.skew, unit);
}

PropertyRowSpec PropertyRowSpec::block (const juce::String& label, const juce::Identifier& property, double minimum,
                                        double maximum, double interval, double skew)
{
    // The unit stays empty, as createPropertyRow hands none to a block slider.
    auto spec = slider (label, property, minimum, maximum, interval, skew, {});
    spec.kind = Kind::blockSlider;
    return spec;
}

PropertyRowSpec PropertyRowSpec::range (const juce::String& label, const juce::Identifier& minProperty,
                                        const juce::Identifier& maxProperty, double minimum, double maximum,
                                        double interval, double skew)
{
    // `property` holds the lower value's identifier and `maxProperty` the upper one's; both ends
    // share one set of limits, interval and skew.
    auto spec = slider (label, minProperty, minimum, maximum, interval, skew, {});
    spec.kind = Kind::twoValueSlider;
    spec.maxProperty = maxProperty;
    return spec;
}

PropertyRowSpec PropertyRowSpec::link (const juce::String& label, const juce::Identifier& property, int kindFilter)
{
    PropertyRowSpec spec;
    spec.kind = Kind::link;
    spec.label = label;
    spec.property = property;
    spec.kindFilter = kindFilter;
    return spec;
}

PropertyRowSpec PropertyRowSpec::header (const juce::String& label)
{
    PropertyRowSpec spec;
    spec.kind = Kind::header;
    spec.label = label;
    return spec;
}

juce::PropertyComponent* createPropertyRow (const PropertyRowSpec& spec, const juce::ValueTree& tree,
                                            juce::UndoManager* undoManager)
{
    using Kind = PropertyRowSpec::Kind;

    // A header has no property to bind, so it is made before any value is taken from the tree.
    if (spec.kind == Kind::header)
        return new SectionHeaderPropertyComponent (spec.label);

    // Copying a ValueTree copies a reference to the same node, so edits made through the row still
    // reach the caller's tree.
    auto boundTree = tree; // getPropertyAsValue is not const
    // With a null undo manager the edits are made but cannot be undone. The final false lets
    // listeners of the value be told asynchronously.
    const auto value = boundTree.getPropertyAsValue (spec.property, undoManager, false);

    switch (spec.kind)
    {
        case Kind::text:
            // The flags mean single line and editable.
            return new juce::TextPropertyComponent (value, spec.label, spec.maxChars, false, true);

        case Kind::validatedText:
            // The factory runs once for each row built, so a spec can be used for several rows
            // without holding a filter itself. Without a factory the row gets no filter.
            return new ValidatedTextPropertyComponent (value, spec.label, spec.maxChars, false,
                                                       spec.makeInputFilter ? spec.makeInputFilter() : nullptr, true);

        case Kind::choice:
        {
            auto values = spec.choiceValues;

            // Without explicit values the index is stored: the texts "Off", "Slow", "Fast" give 0,
            // 1, 2. JUCE expects as many values as texts, so a list that is given must match in
            // length.
            if (values.isEmpty())
                for (int i = 0; i < spec.choices.size(); ++i)
                    values.add (i);

            return new juce::ChoicePropertyComponent (value, spec.label, spec.choices, values);
        }

        case Kind::onOff:
            return new juce::BooleanPropertyComponent (value, spec.label, "On");

        case Kind::thumbSlider:
            return new ThumbSliderPropertyComponent (value, spec.label, spec.minimum, spec.maximum, spec.interval,
                                                     spec.skew, false, spec.unit);

        case Kind::blockSlider:
            return new BlockSliderPropertyComponent (value, spec.label, spec.minimum, spec.maximum, spec.interval,
                                                     spec.skew, false);

        case Kind::twoValueSlider:
            // The upper value is bound to the same tree and undo manager as the lower, so edits of
            // either end land in one history.
            return new TwoValueSliderPropertyComponent (value, boundTree.getPropertyAsValue (spec.maxProperty, undoManager, false),
                                                        spec.label, spec.minimum, spec.maximum, spec.interval,
                                                        spec.skew, false);

        case Kind::link:
            return new CategorizedChoicePropertyComponent (value, spec.label, spec.kindFilter);

        // Headers have returned above; the case keeps the switch complete over the kinds.
        case Kind::header:
            break;
    }

    // Reached only when the kind matches no row built above.
    jassertfalse;
    return nullptr;
}

// The rows come in the order of the specs. They are raw pointers from new, which the array does
// not delete, so the caller must hand them to an owner such as a juce::PropertyPanel.
juce::Array<juce::PropertyComponent*> createPropertyRows (const std::vector<PropertyRowSpec>& specs,
                                                         const juce::ValueTree& tree,
                                                         juce::UndoManager* undoManager)
{
    juce::Array<juce::PropertyComponent*> rows;

    for (const auto& spec : specs)
        rows.add (createPropertyRow (spec, tree, undoManager));

    return rows;
}
