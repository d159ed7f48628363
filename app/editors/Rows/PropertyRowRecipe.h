// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** One row of a property panel described as data: its kind, its label, the property it binds
    and its limits. Panels list their rows as tables of these and build them with
    `createPropertyRows`, so every panel binds its rows the same way: to a property of one
    tree through `getPropertyAsValue` with the given undo manager (asynchronous updates), so
    every edit is an undoable change of that tree that joins the current transaction. */
struct PropertyRowRecipe
{
    enum class Kind
    {
        text,           // the framework's text row (single line, editable)
        validatedText,  // ValidatedTextPropertyComponent with the recipe's filter
        choice,         // the framework's choice row
        onOff,          // the framework's boolean row, button text "On"
        thumbSlider,    // ThumbSliderPropertyComponent
        blockSlider,    // BlockSliderPropertyComponent
        twoValueSlider, // TwoValueSliderPropertyComponent over `property` and `maxProperty`
        link,           // CategorizedChoicePropertyComponent with `kindFilter`
        header          // a title row; which class is the panel's choice
    };

    Kind kind = Kind::text;
    juce::String label;
    juce::Identifier property;
    juce::Identifier maxProperty;
    double minimum = 0.0, maximum = 0.0, interval = 0.0, skew = 1.0;
    juce::String unit;
    juce::StringArray choices;
    juce::Array<juce::var> choiceValues; // empty: the indices 0, 1, 2, ...
    int maxChars = 0;
    int kindFilter = -1;
    std::function<juce::TextEditor::InputFilter*()> makeInputFilter;

    static PropertyRowRecipe text (const juce::String& label, const juce::Identifier& property, int maxChars);
    static PropertyRowRecipe validatedText (const juce::String& label, const juce::Identifier& property, int maxChars,
                                          std::function<juce::TextEditor::InputFilter*()> makeFilter);
    static PropertyRowRecipe choice (const juce::String& label, const juce::Identifier& property,
                                   const juce::StringArray& texts, const juce::Array<juce::var>& values = {});
    static PropertyRowRecipe onOff (const juce::String& label, const juce::Identifier& property);
    static PropertyRowRecipe slider (const juce::String& label, const juce::Identifier& property, double minimum,
                                   double maximum, double interval, double skew, const juce::String& unit);
    static PropertyRowRecipe slider (const juce::String& label, const juce::Identifier& property,
                                   const juce::NormalisableRange<float>& range, const juce::String& unit);
    static PropertyRowRecipe block (const juce::String& label, const juce::Identifier& property, double minimum,
                                  double maximum, double interval, double skew);
    static PropertyRowRecipe range (const juce::String& label, const juce::Identifier& minProperty,
                                  const juce::Identifier& maxProperty, double minimum, double maximum,
                                  double interval, double skew);
    static PropertyRowRecipe link (const juce::String& label, const juce::Identifier& property, int kindFilter);
    static PropertyRowRecipe header (const juce::String& label);
};

/** A new row for the recipe, bound to `tree` (an invalid tree gives a row that shows the empty
    value and ignores edits); the caller owns it. A header gives an inert
    SectionHeaderPropertyComponent. */
juce::PropertyComponent* createPropertyRow (const PropertyRowRecipe& recipe, const juce::ValueTree& tree,
                                            juce::UndoManager* undoManager);

/** One new row per recipe, in order; the caller (usually a property panel section) owns them. */
juce::Array<juce::PropertyComponent*> createPropertyRows (const std::vector<PropertyRowRecipe>& recipes,
                                                         const juce::ValueTree& tree,
                                                         juce::UndoManager* undoManager);
