// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/PropertyRowRecipe.h"

#include "editors/Rows/CategorizedChoicePropertyComponent.h"
#include "editors/Rows/ChoiceRowValue.h"
#include "editors/Rows/PresetPropertyValue.h"
#include "editors/Rows/SectionHeaderPropertyComponent.h"
#include "editors/Rows/SliderRows.h"
#include "editors/Rows/TextRow.h"
#include "editors/Rows/ValidatedTextPropertyComponent.h"

// Describes property rows as plain data and turns that data into components. Each static function
// fills a fresh recipe with its kind and the fields that kind needs, while the others keep the
// defaults from the struct. `createPropertyRow` returns a header at once, and for other kinds
// binds the property through `PresetPropertyValue::bind` before a switch on the kind picks the
// component. `createPropertyRows` does this for a whole table in order. A recipe holds neither
// tree nor component, so one table can be used to build rows for several trees.
PropertyRowRecipe PropertyRowRecipe::text (const juce::String& label, const juce::Identifier& property, int maxChars)
{
    PropertyRowRecipe recipe;
    recipe.kind = Kind::text;
    recipe.label = label;
    recipe.property = property;
    recipe.maxChars = maxChars;
    return recipe;
}

// Starts as a text recipe and then changes the kind. It stores a function that makes a filter, not
// a filter, because `createPropertyRow` calls it once for each row it builds. An empty function is
// allowed and leaves the row with its length limit only.
PropertyRowRecipe PropertyRowRecipe::validatedText (const juce::String& label, const juce::Identifier& property, int maxChars,
                                                std::function<juce::TextEditor::InputFilter*()> makeFilter)
{
    auto recipe = text (label, property, maxChars);
    recipe.kind = Kind::validatedText;
    recipe.makeInputFilter = std::move (makeFilter);
    return recipe;
}

// Texts and values are paired by position, so a non-empty `values` needs one entry for each text.
// With the texts Off, Slow, Fast and the values 0, 5, 10, picking Slow stores 5.
PropertyRowRecipe PropertyRowRecipe::choice (const juce::String& label, const juce::Identifier& property,
                                         const juce::StringArray& texts, const juce::Array<juce::var>& values)
{
    PropertyRowRecipe recipe;
    recipe.kind = Kind::choice;
    recipe.label = label;
    recipe.property = property;
    recipe.choices = texts;
    recipe.choiceValues = values;
    return recipe;
}

PropertyRowRecipe PropertyRowRecipe::onOff (const juce::String& label, const juce::Identifier& property)
{
    PropertyRowRecipe recipe;
    recipe.kind = Kind::onOff;
    recipe.label = label;
    recipe.property = property;
    return recipe;
}

PropertyRowRecipe PropertyRowRecipe::slider (const juce::String& label, const juce::Identifier& property, double minimum,
                                         double maximum, double interval, double skew, const juce::String& unit)
{
    PropertyRowRecipe recipe;
    recipe.kind = Kind::thumbSlider;
    recipe.label = label;
    recipe.property = property;
    recipe.minimum = minimum;
    recipe.maximum = maximum;
    recipe.interval = interval;
    recipe.skew = skew;
    recipe.unit = unit;
    return recipe;
}

// Takes the four numbers out of the range and widens them from float to double, so an interval of
// 0.1f arrives as about 0.1000000015.
PropertyRowRecipe PropertyRowRecipe::slider (const juce::String& label, const juce::Identifier& property,
                                         const juce::NormalisableRange<float>& range, const juce::String& unit)
{
    return slider (label, property, range.start, range.end, range.interval, range.skew, unit);
}

// Shares the slider's fields and swaps the kind afterwards. The unit stays empty because the block
// row's constructor takes none.
PropertyRowRecipe PropertyRowRecipe::block (const juce::String& label, const juce::Identifier& property, double minimum,
                                        double maximum, double interval, double skew)
{
    auto recipe = slider (label, property, minimum, maximum, interval, skew, {});
    recipe.kind = Kind::blockSlider;
    return recipe;
}

// The lower property goes into the common `property` field, so `createPropertyRow` binds it like
// that of any other row; only the upper one needs a second binding.
PropertyRowRecipe PropertyRowRecipe::range (const juce::String& label, const juce::Identifier& minProperty,
                                        const juce::Identifier& maxProperty, double minimum, double maximum,
                                        double interval, double skew)
{
    auto recipe = slider (label, minProperty, minimum, maximum, interval, skew, {});
    recipe.kind = Kind::twoValueSlider;
    recipe.maxProperty = maxProperty;
    return recipe;
}

PropertyRowRecipe PropertyRowRecipe::link (const juce::String& label, const juce::Identifier& property, int kindFilter)
{
    PropertyRowRecipe recipe;
    recipe.kind = Kind::link;
    recipe.label = label;
    recipe.property = property;
    recipe.kindFilter = kindFilter;
    return recipe;
}

// `property` stays a null identifier here, which is why `createPropertyRow` has to deal with
// headers before it binds anything.
PropertyRowRecipe PropertyRowRecipe::header (const juce::String& label)
{
    PropertyRowRecipe recipe;
    recipe.kind = Kind::header;
    recipe.label = label;
    return recipe;
}

juce::PropertyComponent* createPropertyRow (const PropertyRowRecipe& recipe, const juce::ValueTree& tree,
                                            juce::UndoManager* undoManager)
{
    using Kind = PropertyRowRecipe::Kind;

    // Must come before the binding below, since a header recipe names no property.
    if (recipe.kind == Kind::header)
        return new SectionHeaderPropertyComponent (recipe.label);

    // Copying a ValueTree copies a reference to its node, so the rows edit the caller's tree and
    // not a duplicate.
    auto boundTree = tree; // getPropertyAsValue is not const
    const auto value = PresetPropertyValue::bind (boundTree, recipe.property, undoManager);

    switch (recipe.kind)
    {
        case Kind::text:
            return TextRow::create (value, recipe.label, recipe.maxChars);

        // The two flags make the row single-line and editable. The filter is made here, afresh for
        // this row; a null one is accepted.
        case Kind::validatedText:
            return new ValidatedTextPropertyComponent (value, recipe.label, recipe.maxChars, false,
                                                       recipe.makeInputFilter ? recipe.makeInputFilter() : nullptr, true);

        case Kind::choice:
        {
            // A copy, because the recipe is const and the indices may have to be filled in: three
            // choices without values get 0, 1 and 2. The guard and the component below are both
            // given this same list, so they agree on which stored values count as choices.
            auto values = recipe.choiceValues;

            if (values.isEmpty())
                for (int i = 0; i < recipe.choices.size(); ++i)
                    values.add (i);

            return new juce::ChoicePropertyComponent (ChoiceRowValue::guard (value, values), recipe.label, recipe.choices, values);
        }

        case Kind::onOff:
            return new juce::BooleanPropertyComponent (value, recipe.label, "On");

        // The `false` passed to the slider kinds is the symmetric skew flag: the skew bends the
        // scale from the low end, not outwards from the middle.
        case Kind::thumbSlider:
            return new ThumbSliderPropertyComponent (value, recipe.label, recipe.minimum, recipe.maximum, recipe.interval,
                                                     recipe.skew, false, recipe.unit);

        case Kind::blockSlider:
            return new BlockSliderPropertyComponent (value, recipe.label, recipe.minimum, recipe.maximum, recipe.interval,
                                                     recipe.skew, false);

        // `value` is the lower end, bound above. The upper end gets its own binding with the same
        // undo manager, so each thumb writes a property of its own.
        case Kind::twoValueSlider:
            return new TwoValueSliderPropertyComponent (value, PresetPropertyValue::bind (boundTree, recipe.maxProperty, undoManager),
                                                        recipe.label, recipe.minimum, recipe.maximum, recipe.interval,
                                                        recipe.skew, false);

        case Kind::link:
            return new CategorizedChoicePropertyComponent (value, recipe.label, recipe.kindFilter);

        // Handled before the switch, and listed so that the switch names each kind; a compiler can
        // then warn when a new kind has no case.
        case Kind::header:
            break;
    }

    // Reached only with a kind that no case above returns for. Debug builds stop here, and other
    // builds hand the caller a null pointer.
    jassertfalse;
    return nullptr;
}

// The array holds plain pointers and deletes nothing itself, so a caller that drops it without
// taking over the rows leaks them. An empty table gives an empty array.
juce::Array<juce::PropertyComponent*> createPropertyRows (const std::vector<PropertyRowRecipe>& recipes,
                                                         const juce::ValueTree& tree,
                                                         juce::UndoManager* undoManager)
{
    juce::Array<juce::PropertyComponent*> rows;

    for (const auto& recipe : recipes)
        rows.add (createPropertyRow (recipe, tree, undoManager));

    return rows;
}
