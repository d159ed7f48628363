// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Managers/ColourCallOut.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The editor of one panel container: its title, its header, background and border colours
    and its behaviour (1 "Normal", 2 "Collapsible", 3 "Draggable Only"). The content of the
    "Container Manager" dialog.

    It writes the PanelContainer node directly, without undo; the colours as integers holding
    the ARGB word (opaque ff2a2a2a is 4280953386). A picked colour is written at once; the title
    when the name field loses the keyboard focus; the behaviour when the box changes. Only the
    field the user changed is written, so an edit made elsewhere while the dialog is open (a
    rename in the containers panel) stays. The node is read once, at construction.

    Owned by its dialog window. Message thread only.
*/
class ContainerManager final : public juce::Component,
                               private juce::Button::Listener,
                               private juce::TextEditor::Listener,
                               private juce::ComboBox::Listener,
                               private juce::ChangeListener
{
public:
    explicit ContainerManager (juce::ValueTree panelContainer);
    ~ContainerManager() override;

    /** The size the layout needs to give every row its full height. */
    static constexpr int preferredWidth = 400;
    static constexpr int preferredHeight = 350;

    enum ColourSlot { none = -1, header = 0, background = 1, border = 2 };

    /** Shows the node's title, colours and behaviour (defaults for what it lacks). */
    void loadFromContainer();

    /** Writes the title and the behaviour where the user changed them since they were shown. */
    void applyChanges();

    /** The colour shown in a slot. */
    juce::Colour getColour (ColourSlot slot) const;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The controls, reachable for the window and for tests.
    juce::Label titleLabel, nameLabel, headerLabel, backgroundLabel, borderLabel, behaviourLabel;
    juce::TextEditor nameField;
    juce::TextButton headerButton { "Choose..." }, backgroundButton { "Choose..." }, borderButton { "Choose..." };
    juce::ComboBox behaviourBox;
    juce::TextButton closeButton { "Close" };

    /** The slot the open colour picker edits. */
    int editingColour = none;

    ColourCallOut colourPicker;

private:
    void buttonClicked (juce::Button*) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::Rectangle<int> getSwatchArea (const juce::Button& chooseButton) const;

    juce::ValueTree node;
    juce::Colour headerColour { 0xff3a3a3a }, backgroundColour { 0xff2a2a2a }, borderColour { 0xff4a4a4a };

    // What the dialog last showed or wrote, to tell the user's own edits from the node's state.
    juce::String shownTitle;
    int shownBehaviour = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContainerManager)
};
