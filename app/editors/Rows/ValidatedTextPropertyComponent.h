// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The framework's text row with a character input filter: what is typed, pasted or dropped
    first passes the row's filter (when there is one) and then the limit on the number of
    characters. The label is bound to the value: Return or loss of focus writes the text,
    Escape or `hideEditor` discards it. Dropped files that DroppedPaths takes append their full
    paths (", " between them, a line break in multi-line rows) and open the editor; the paths it
    refuses are named in an alert.

    Owned by its property panel; message thread only.
*/
class ValidatedTextPropertyComponent : public juce::PropertyComponent
{
public:
    /** `inputFilter` may be null; the row owns it. */
    ValidatedTextPropertyComponent (const juce::Value& valueToControl, const juce::String& name,
                                    int maxNumChars, bool isMultiLine,
                                    juce::TextEditor::InputFilter* inputFilter, bool isEditable);
    ~ValidatedTextPropertyComponent() override;

    void refresh() override;

    /** Sets the label's text and so the bound value, notifying synchronously. */
    virtual void setText (const juce::String& newText);

    /** The committed text (not what is being typed in an open editor). */
    virtual juce::String getText() const;

    /** Called after an edit was committed; the value is already written. */
    virtual void textWasEdited() {}

    /** Closes an open editor and discards the typed text. */
    void hideEditor();

    /** Opens the editor as a click would. */
    void showEditor();

    /** The open editor, or null. */
    juce::TextEditor* getCurrentEditor() const;

    /** What typed, pasted or dropped text becomes before it reaches the label. */
    juce::String applyInputRules (const juce::String& newText) const;

    void colourChanged() override;

    /** The alert that named the paths of the last drop that were refused, or null. */
    juce::AlertWindow* getRefusedDropAlert() const noexcept { return refusedDropAlert.get(); }

private:
    class LabelComp;

    void updateColours();
    void showRefusedDrop (const juce::StringArray& refused);

    bool multiLine;
    std::unique_ptr<juce::TextEditor::InputFilter> filter;
    std::unique_ptr<LabelComp> label;
    std::unique_ptr<juce::AlertWindow> refusedDropAlert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValidatedTextPropertyComponent)
};
