// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/ValidatedTextPropertyComponent.h"

#include "Utils/DroppedPaths.h"

namespace
{
    /** The row's own filter first, then the length limit. Does not own the row's filter. */
    class RowInputRules final : public juce::TextEditor::InputFilter
    {
    public:
        // The limit gets no character set, so it restricts length only, and a maximum of 0 means
        // no limit.
        RowInputRules (juce::TextEditor::InputFilter* rowFilter, int maxNumChars)
            : filter (rowFilter), lengthLimit (maxNumChars, {})
        {
        }

        juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override
        {
            // The filter runs first so that characters it rejects use up no room. With a limit of
            // 5, "abc" in the editor and a digits-only filter, pasting "1x2y" gives "12", and both
            // digits fit; cutting first would leave "1x" and then just "1".
            const auto filtered = filter != nullptr ? filter->filterNewText (editor, newInput) : newInput;
            return lengthLimit.filterNewText (editor, filtered);
        }

    private:
        juce::TextEditor::InputFilter* filter;
        juce::TextEditor::LengthAndCharacterRestriction lengthLimit;
    };
}

//==============================================================================
class ValidatedTextPropertyComponent::LabelComp final : public juce::Label,
                                                        public juce::FileDragAndDropTarget
{
public:
    LabelComp (ValidatedTextPropertyComponent& ownerRow, int maxChars, bool isMultiLine)
        : owner (ownerRow), maxNumChars (maxChars), multiLine (isMultiLine)
    {
    }

    juce::TextEditor* createEditorComponent() override
    {
        auto* editor = juce::Label::createEditorComponent();
        // The label makes a new editor each time editing starts. That editor owns and deletes the
        // rules object, while the row's own filter is merely borrowed, so it is still there for
        // the next editor.
        editor->setInputFilter (new RowInputRules (owner.filter.get(), maxNumChars), true);

        if (multiLine)
        {
            // Return would otherwise finish the edit, as it does in a single-line label.
            editor->setMultiLine (true, true);
            editor->setReturnKeyStartsNewLine (true);
        }

        return editor;
    }

    void textWasEdited() override { owner.textWasEdited(); }

    bool isInterestedInFileDrag (const juce::StringArray&) override { return interestedInFileDrag; }

    void filesDropped (const juce::StringArray& files, int, int) override
    {
        // Paths dropped from another program come as they are: only those DroppedPaths takes
        // are written; the others are named in a message.
        const auto sorted = Velmora::DroppedPaths::sort (files);

        // Comes before the early return below, so that a drop with nothing usable in it still
        // tells the user why.
        if (! sorted.refused.isEmpty())
            owner.showRefusedDrop (sorted.refused);

        if (sorted.taken.isEmpty())
            return;

        const auto dropped = getText() + sorted.taken.joinIntoString (multiLine ? "\n" : ", ");
        // Setting the label's text does not pass through an editor's input filter, so the rules
        // are applied by hand. The editor is opened afterwards because it starts with the label's
        // current text.
        setText (owner.applyInputRules (dropped), juce::sendNotificationSync);
        showEditor();
    }

    int getMaxNumChars() const noexcept { return maxNumChars; }

private:
    ValidatedTextPropertyComponent& owner;
    int maxNumChars;
    bool multiLine;
    bool interestedInFileDrag = true;
};

//==============================================================================
ValidatedTextPropertyComponent::ValidatedTextPropertyComponent (const juce::Value& valueToControl, const juce::String& name,
                                                                int maxNumChars, bool isMultiLine,
                                                                juce::TextEditor::InputFilter* inputFilter, bool isEditable)
    : juce::PropertyComponent (name, isMultiLine ? 100 : 25),
      multiLine (isMultiLine),
      filter (inputFilter),
      label (std::make_unique<LabelComp> (*this, maxNumChars, isMultiLine))
{
    addAndMakeVisible (*label);
    // The last flag keeps what was typed when the focus moves elsewhere, instead of discarding it.
    label->setEditable (isEditable, isEditable, false);
    // The label's text now shares the caller's value: a finished edit is written to it, and a
    // change made elsewhere appears in the label.
    label->getTextValue().referTo (valueToControl);

    if (multiLine)
        label->setJustificationType (juce::Justification::topLeft);

    updateColours();
}

// Defined here because LabelComp is complete only in this file, and deleting the label needs the
// complete type.
ValidatedTextPropertyComponent::~ValidatedTextPropertyComponent() = default;

void ValidatedTextPropertyComponent::refresh()
{
    label->setText (getText(), juce::dontSendNotification);
}

void ValidatedTextPropertyComponent::setText (const juce::String& newText)
{
    label->setText (newText, juce::sendNotificationSync);
}

juce::String ValidatedTextPropertyComponent::getText() const
{
    return label->getText();
}

// The argument discards text that was typed but not yet committed.
void ValidatedTextPropertyComponent::hideEditor()
{
    label->hideEditor (true);
}

void ValidatedTextPropertyComponent::showEditor()
{
    label->showEditor();
}

juce::TextEditor* ValidatedTextPropertyComponent::getCurrentEditor() const
{
    return label->getCurrentTextEditor();
}

// The row owns the window, so a second refused drop replaces the first message, and the window
// goes away with the row. It is shown without blocking: the function returns while the message is
// still open.
void ValidatedTextPropertyComponent::showRefusedDrop (const juce::StringArray& refused)
{
    refusedDropAlert = std::make_unique<juce::AlertWindow> (Velmora::DroppedPaths::refusedTitle,
                                                            Velmora::DroppedPaths::describeRefused (refused),
                                                            juce::MessageBoxIconType::WarningIcon, this);
    refusedDropAlert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));

    // The callback may run when the window is already being destroyed, for example because the row
    // was deleted while the message was open. The safe pointer is null by then, and nothing is
    // touched.
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (refusedDropAlert.get());
    // The final `false` tells the framework not to delete the window on dismissal, since the row's
    // pointer still owns it; the callback just hides it.
    refusedDropAlert->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow] (int)
    {
        if (safeWindow != nullptr)
            safeWindow->setVisible (false);
    }), false);
}

juce::String ValidatedTextPropertyComponent::applyInputRules (const juce::String& newText) const
{
    // The rules look at the editor they insert into; an empty one stands for a fresh text.
    juce::TextEditor scratch;
    // The scratch editor is empty, so the limit counts `newText` alone: with a limit of 10, a text
    // of 14 characters that passes the filter keeps its first 10.
    RowInputRules rules (filter.get(), label->getMaxNumChars());
    return rules.filterNewText (scratch, newText);
}

void ValidatedTextPropertyComponent::colourChanged()
{
    juce::PropertyComponent::colourChanged();
    updateColours();
}

// The label looks up its colours under the Label ids, while a panel or look and feel sets them
// under the TextPropertyComponent ids. They are therefore copied across, once on construction and
// again whenever the row's colours change.
void ValidatedTextPropertyComponent::updateColours()
{
    label->setColour (juce::Label::backgroundColourId, findColour (juce::TextPropertyComponent::backgroundColourId));
    label->setColour (juce::Label::outlineColourId, findColour (juce::TextPropertyComponent::outlineColourId));
    label->setColour (juce::Label::textColourId, findColour (juce::TextPropertyComponent::textColourId));
    repaint();
}
