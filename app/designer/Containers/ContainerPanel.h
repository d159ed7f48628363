// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GUIView;

/** The "Containers" tab of the designer's layer side panel: one row per panel container of the
    face, in tree order, to select it on the canvas, show or hide it (containers of one toggle
    group hide each other), mark it visible by default, show it for editing, rename it, choose
    its toggle group and type its position and size. "+" adds a container through the canvas.

    The rows edit the PanelContainer nodes directly, without undo, and every row is rebuilt from
    the tree whenever a panel container changes, wherever the change came from. A change made
    by one of the rows' own controls is rebuilt once the message loop runs again, so no control
    is deleted while its handler runs. Message thread only.
*/
class ContainerPanel : public juce::Component,
                       private juce::ValueTree::Listener,
                       private juce::AsyncUpdater
{
public:
    ContainerPanel (juce::ValueTree gui, GUIView* view);
    ~ContainerPanel() override;

    /** One listed container and its controls. */
    struct Row
    {
        juce::String panelId, title, toggleGroup;
        bool visible = true;
        int childIndex = 0;   // 0-based position among GUI's children

        juce::TextButton selectButton { ">" };
        juce::ToggleButton visibilityToggle, defaultToggle;
        juce::TextButton showButton { "T" };
        juce::Label titleLabel;
        juce::ComboBox groupBox;
        juce::Label xLabel, yLabel, wLabel, hLabel;
    };

    /** Deletes every row and builds them again from the tree. */
    void rebuildUI();

    int getNumRows() const noexcept { return rows.size(); }
    Row* getRow (int index) const noexcept { return rows[index]; }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }

    /** The toggle groups offered: "None", "Group1" to "Group3", then every other group the
        containers carry, in tree order. */
    juce::StringArray getGroupChoices() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void addRow (const juce::ValueTree& node, int rowNumber, int childIndex);
    juce::ValueTree findContainer (const Row* row) const;

    // What the row controls do; each runs inside the control's own handler.
    void selectContainer (int rowNumber);
    void setContainerVisible (int rowNumber, bool shouldBeVisible);
    void setDefaultVisible (int rowNumber, bool isDefault);
    void showTemporarily (int rowNumber);
    void setTitle (int rowNumber, const juce::String& text);
    void setToggleGroup (int rowNumber, const juce::String& text);
    void setGeometry (int rowNumber, const juce::Identifier& property, const juce::String& text);

    /** Runs a row action; the tree changes it makes rebuild the rows afterwards. */
    void runRowAction (const std::function<void()>& action);
    bool isPanelContainer (const juce::ValueTree& tree) const;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void handleAsyncUpdate() override;
    void treeChanged();

    juce::ValueTree gui;
    GUIView* view = nullptr;
    juce::OwnedArray<Row> rows;
    juce::StringArray groupChoices;
    juce::Viewport viewport;
    juce::Component content;
    juce::Label titleLabel;
    juce::TextButton addButton { "+" };
    int runningActions = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContainerPanel)
};
