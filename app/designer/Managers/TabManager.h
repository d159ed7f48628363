// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Managers/ColourCallOut.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The editor of one tabbed container's tabs: adds and removes tabs and sets each tab's name,
    tab colour and page colour. It works on the TABS child of the TABBEDCONTAINER node (made,
    without undo, when missing) and is the content of the "Tab Manager" dialog.

    Every edit is one named step of the program's undo history ("Add New Tab", "Remove Tab",
    "Change Tab Properties"). Only what the user changed is written: showing another tab writes
    nothing. The canvas element follows the tree by itself; this editor does not listen to the
    tree and reloads a tab when the selection changes or after its own edits.

    Owned by its dialog window. Message thread only.
*/
class TabManager final : public juce::Component,
                         private juce::Button::Listener,
                         private juce::TextEditor::Listener,
                         private juce::ComboBox::Listener,
                         private juce::ChangeListener
{
public:
    explicit TabManager (juce::ValueTree tabbedContainer);
    ~TabManager() override;

    /** The size the layout needs to give every row its full height. */
    static constexpr int preferredWidth = 400;
    static constexpr int preferredHeight = 350;

    /** Refills the selector from the tabs and selects `indexToSelect` when it names a tab
        (without a change message). */
    void refreshTabList (int indexToSelect = 0);

    /** Shows the selected tab's name and colours. */
    void loadSelectedTab();

    /** Writes what differs from the selected tab (name, tab colour, page colour) as one
        "Change Tab Properties" step; writes nothing when nothing differs. An empty name is
        stored as "Tab " and the tab's position. */
    void applyTabChanges();

    void addTab();

    /** Removes the selected tab unless it is the last one. */
    void removeSelectedTab();

    int getNumTabs() const;
    juce::ValueTree getTab (int index) const;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The controls, reachable for the window and for tests.
    juce::Label titleLabel, instructionsLabel, nameLabel, tabColourLabel, contentColourLabel;
    juce::ComboBox tabSelector;
    juce::TextEditor nameField;
    juce::TextButton tabColourButton { "Choose Color" }, contentColourButton { "Choose Color" };
    juce::TextButton addButton { "Add Tab" }, removeButton { "Remove Tab" }, closeButton { "Close" };

    /** The colours being edited for the selected tab. */
    juce::Colour tabColour { 0xff222222 }, contentColour { 0xff1a1a1a };

    /** The colour picker opened by either "Choose Color" button. */
    ColourCallOut colourPicker;

private:
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void drawColourSwatch (juce::Graphics&, juce::Rectangle<int> area, juce::Colour colour) const;

    juce::ValueTree node, tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabManager)
};
