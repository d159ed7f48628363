// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Containers/ContainerPanel.h"

#include "canvas/Canvas/GUIView.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    // Marks the container shown when a project loads; stored with it, read here for the toggle.
    const juce::Identifier defaultVisible { "defaultVisible" };

    // Shared by paint, which fills the header strip, and resized, which starts the viewport right
    // below it.
    constexpr int headerHeight = 30;
    // Distance from the top of one row to the top of the next. A row's second line of controls
    // ends 50 below the content top for row 0, and row 1 starts at 58.
    constexpr int rowPitch = 56;

    const juce::Colour panelColour { 0xff1e1e1e };
    const juce::Colour headerColour { 0xff2a2a2a };
    const juce::Colour titleColour { 0xffff9500 };
    const juce::Colour geometryText { 0xffaaaaaa };
    const juce::Colour geometryBackground { 0xff333333 };

    // The current name wins whenever the property exists, even if the legacy one is there too. A
    // node holding just width = 320 yields 320; once setGeometry has written w, width is no longer
    // consulted.
    int readSize (const juce::ValueTree& node, const juce::Identifier& name, const juce::Identifier& legacy, int fallback)
    {
        if (node.hasProperty (name))
            return TreeValues::getInt (node, name, fallback);

        return TreeValues::getInt (node, legacy, fallback);
    }

    void makeEditable (juce::Label& label)
    {
        // Editing starts on a single or a double click, and the last false means that losing focus
        // commits the typed text instead of discarding it.
        label.setEditable (true, true, false);
    }
}

// Sets up the fixed header and viewport, starts listening to the tree and builds the first set of
// rows. From then on the tree is the single source: row controls write to the nodes, the listener
// callbacks notice the change, and the rows are built again from what the nodes now hold.
ContainerPanel::ContainerPanel (juce::ValueTree guiTree, GUIView* canvas)
    : gui (guiTree), view (canvas)
{
    titleLabel.setText ("Containers", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, titleColour);
    addAndMakeVisible (titleLabel);

    addButton.onClick = [this]
    {
        // No row is added here. A container that the canvas inserts into the tree is reported
        // through valueTreeChildAdded, which rebuilds the list.
        if (view != nullptr)
            view->addPanelContainer (100, 100);
    };
    addAndMakeVisible (addButton);

    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    if (gui.isValid())
        gui.addListener (this);

    rebuildUI();
}

// Cancels a rebuild that may still be queued and stops listening before the members go. The
// controls belong to the rows, so content merely lets go of them.
ContainerPanel::~ContainerPanel()
{
    cancelPendingUpdate();
    gui.removeListener (this);
    content.removeAllChildren();
}

//==============================================================================
juce::StringArray ContainerPanel::getGroupChoices() const
{
    juce::StringArray choices { "None", "Group1", "Group2", "Group3" };

    for (const auto& child : gui)
    {
        if (! child.hasType (IDs::PanelContainer))
            continue;

        const auto group = TreeValues::getString (child, IDs::panelToggleGroup);

        // The false makes the comparison case-sensitive: a container in "group1" adds a choice
        // next to the built-in "Group1".
        if (group.isNotEmpty())
            choices.addIfNotAlreadyThere (group, false);
    }

    return choices;
}

// Any queued rebuild is dropped first, since this one already covers it. The controls leave
// content before the rows that own them are deleted, so pointers to a Row or its controls must not
// be kept across this call.
void ContainerPanel::rebuildUI()
{
    cancelPendingUpdate();
    content.removeAllChildren();
    rows.clear();

    if (gui.isValid())
    {
        // Computed once here for all rows, so addRow can fill each group box without scanning the
        // tree again.
        groupChoices = getGroupChoices();

        int rowNumber = 0;

        // Two numbers are tracked: rowNumber counts containers, i counts all children. If
        // containers are children 1 and 3 among other nodes, they become rows 0 and 1 with
        // childIndex 1 and 3.
        for (int i = 0; i < gui.getNumChildren(); ++i)
            if (const auto child = gui.getChild (i); child.hasType (IDs::PanelContainer))
                addRow (child, rowNumber++, i);
    }

    // addRow gives its controls no bounds, so the layout has to run after the rows exist.
    resized();
    repaint();
}

// Copies the node's values into a new row and wires its controls. The handlers capture the row
// number or pointers into the row, which hold as long as this set of rows lives; the container
// itself is looked up again on each use. Values are set without notification so that filling in a
// control does not run its handler and write back to the tree.
void ContainerPanel::addRow (const juce::ValueTree& node, int rowNumber, int childIndex)
{
    auto* row = rows.add (new Row());
    row->panelId = TreeValues::getString (node, IDs::panelId);
    row->title = TreeValues::getString (node, IDs::title, "Container");
    row->toggleGroup = TreeValues::getString (node, IDs::panelToggleGroup);
    row->visible = TreeValues::getBool (node, IDs::visible, true);
    row->childIndex = childIndex;

    // Wraps a handler in runRowAction. A new row control that changes the tree must go through
    // this as well, or the rebuild would delete the control while its callback is still running.
    const auto action = [this] (std::function<void()> f) { return [this, f] { runRowAction (f); }; };

    row->selectButton.setTooltip ("Select this container on canvas");
    row->selectButton.onClick = action ([this, rowNumber] { selectContainer (rowNumber); });

    row->visibilityToggle.setButtonText (row->visible ? "V" : "H");
    row->visibilityToggle.setToggleState (row->visible, juce::dontSendNotification);
    row->visibilityToggle.setTooltip ("Toggle visibility");
    // A ToggleButton flips its state before onClick is called, so getToggleState gives the newly
    // chosen value.
    row->visibilityToggle.onClick = action ([this, rowNumber, row]
                                            { setContainerVisible (rowNumber, row->visibilityToggle.getToggleState()); });

    row->defaultToggle.setButtonText ("D");
    row->defaultToggle.setToggleState (TreeValues::getBool (node, defaultVisible, false), juce::dontSendNotification);
    row->defaultToggle.setTooltip ("Set as default visible on project load");
    row->defaultToggle.onClick = action ([this, rowNumber, row]
                                         { setDefaultVisible (rowNumber, row->defaultToggle.getToggleState()); });

    row->showButton.setTooltip ("Show temporarily to move/edit");
    row->showButton.onClick = action ([this, rowNumber] { showTemporarily (rowNumber); });

    row->titleLabel.setText (row->title, juce::dontSendNotification);
    row->titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    makeEditable (row->titleLabel);
    row->titleLabel.onTextChange = action ([this, rowNumber, row] { setTitle (rowNumber, row->titleLabel.getText()); });

    row->groupBox.setEditableText (true);
    row->groupBox.addItemList (groupChoices, 1);
    // Item ids start at 1 because a ComboBox uses 0 for "nothing selected", hence the + 1 below.
    // "Group2" is at index 2 and gets id 3; an empty group, or one not found in the list, falls
    // back to index 0, "None".
    const auto position = row->toggleGroup.isEmpty() ? 0 : juce::jmax (0, groupChoices.indexOf (row->toggleGroup));
    row->groupBox.setSelectedId (position + 1, juce::dontSendNotification);
    row->groupBox.setTooltip ("Toggle Group - containers in same group auto-hide when one shows");
    row->groupBox.onChange = action ([this, rowNumber, row] { setToggleGroup (rowNumber, row->groupBox.getText()); });

    // The array is temporary, but its references point at labels inside the heap-allocated row and
    // at the shared identifiers. That is why the handlers below may capture them by reference.
    const struct { juce::Label& label; const char* prefix; const juce::Identifier& property; int value; } geometry[] = {
        { row->xLabel, "X:", IDs::x, DesignCoordinates::get (node, IDs::x, 0) },
        { row->yLabel, "Y:", IDs::y, DesignCoordinates::get (node, IDs::y, 0) },
        { row->wLabel, "W:", IDs::w, readSize (node, IDs::w, IDs::width, 200) },
        { row->hLabel, "H:", IDs::h, readSize (node, IDs::h, IDs::height, 150) },
    };

    for (const auto& g : geometry)
    {
        auto& label = g.label;
        const auto& property = g.property;
        label.setText (juce::String (g.prefix) + juce::String (g.value), juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, geometryText);
        label.setColour (juce::Label::backgroundColourId, geometryBackground);
        makeEditable (label);
        label.onTextChange = action ([this, rowNumber, &label, &property] { setGeometry (rowNumber, property, label.getText()); });
    }

    content.addAndMakeVisible (row->selectButton);
    content.addAndMakeVisible (row->visibilityToggle);
    content.addAndMakeVisible (row->defaultToggle);
    // Added without being made visible: the button is offered just for a container that is
    // currently hidden.
    content.addChildComponent (row->showButton);
    row->showButton.setVisible (! row->visible);
    content.addAndMakeVisible (row->titleLabel);
    content.addAndMakeVisible (row->groupBox);

    for (auto* label : { &row->xLabel, &row->yLabel, &row->wLabel, &row->hLabel })
        content.addAndMakeVisible (label);
}

//==============================================================================
juce::ValueTree ContainerPanel::findContainer (const Row* row) const
{
    // Lets callers pass rows[rowNumber] unchecked, as OwnedArray returns null for an index out of
    // range. A valid result therefore also tells them that the row pointer is not null.
    if (row == nullptr)
        return {};

    // A container without an id (a damaged face) is only ever the one at the row's own place,
    // never the first of several without one.
    if (row->panelId.isEmpty())
    {
        // getChild returns an invalid tree when the index is out of range, and that fails the type
        // test.
        const auto node = gui.getChild (row->childIndex);
        return node.hasType (IDs::PanelContainer) && TreeValues::getString (node, IDs::panelId).isEmpty()
                   ? node : juce::ValueTree();
    }

    // Searching by id finds the container even if its position changed after the row was built.
    // With duplicate ids the first one in tree order is taken.
    for (const auto& child : gui)
        if (child.hasType (IDs::PanelContainer) && TreeValues::getString (child, IDs::panelId) == row->panelId)
            return child;

    return {};
}

// While the counter is above zero, treeChanged postpones the rebuild, which keeps the row and the
// control that is calling alive until the action returns. A counter rather than a flag also covers
// an action started inside another.
void ContainerPanel::runRowAction (const std::function<void()>& action)
{
    ++runningActions;
    action();
    --runningActions;
}

void ContainerPanel::selectContainer (int rowNumber)
{
    // selectedComp is 1-based: the container at child index 3 is stored as 4.
    if (auto* row = rows[rowNumber])
        if (const auto node = findContainer (row); node.isValid())
            gui.setProperty (IDs::selectedComp, gui.indexOf (node) + 1, nullptr);
}

void ContainerPanel::setContainerVisible (int rowNumber, bool shouldBeVisible)
{
    auto* row = rows[rowNumber];
    auto node = findContainer (row);

    if (! node.isValid())
        return;

    // The listener fires inside this call, but the rebuild is deferred by runRowAction, so row can
    // still be used at the end of this method.
    node.setProperty (IDs::visible, shouldBeVisible, nullptr);
    const auto group = TreeValues::getString (node, IDs::panelToggleGroup);

    // Showing a container hides the others of its group: with A, B and C in "Group1", showing B
    // hides A and C. Hiding one shows no other in its place, and containers without a group affect
    // nobody.
    if (shouldBeVisible && group.isNotEmpty())
        for (auto other : gui)
            if (other.hasType (IDs::PanelContainer) && other != node
                && TreeValues::getString (other, IDs::panelId) != row->panelId
                && TreeValues::getString (other, IDs::panelToggleGroup) == group)
                other.setProperty (IDs::visible, false, nullptr);

    // Keeps the row's look in step until the deferred rebuild replaces it.
    row->visibilityToggle.setButtonText (shouldBeVisible ? "V" : "H");
    row->showButton.setVisible (! shouldBeVisible);
}

void ContainerPanel::setDefaultVisible (int rowNumber, bool isDefault)
{
    auto* row = rows[rowNumber];
    auto node = findContainer (row);

    if (! node.isValid())
        return;

    node.setProperty (defaultVisible, isDefault, nullptr);

    // Removing the mark leaves the current visibility, and the rest of the group, as they are.
    if (! isDefault)
        return;

    // A container made the default is also shown right away, and the loop below takes both the
    // mark and the visibility from the others in its group.
    node.setProperty (IDs::visible, true, nullptr);
    const auto group = TreeValues::getString (node, IDs::panelToggleGroup);

    if (group.isNotEmpty())
    {
        for (auto other : gui)
        {
            if (other.hasType (IDs::PanelContainer) && other != node
                && TreeValues::getString (other, IDs::panelId) != row->panelId
                && TreeValues::getString (other, IDs::panelToggleGroup) == group)
            {
                other.setProperty (defaultVisible, false, nullptr);
                other.setProperty (IDs::visible, false, nullptr);
            }
        }
    }
}

void ContainerPanel::showTemporarily (int rowNumber)
{
    auto* row = rows[rowNumber];
    auto node = findContainer (row);

    if (! node.isValid())
        return;

    const auto title = row->title;
    // Unlike setContainerVisible, this leaves the other containers of the group visible. Nothing
    // here hides the container again later; the message asks the user to do that.
    node.setProperty (IDs::visible, true, nullptr);
    gui.setProperty (IDs::selectedComp, gui.indexOf (node) + 1, nullptr);

    // The box is asynchronous, so this handler returns without waiting for it and the deferred
    // rebuild can go ahead.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Container Shown",
                                            "Container '" + title + "' is now visible. Move it as needed, "
                                            "then toggle visibility off when done.");
}

void ContainerPanel::setTitle (int rowNumber, const juce::String& text)
{
    if (auto* row = rows[rowNumber])
        if (auto node = findContainer (row); node.isValid())
            node.setProperty (IDs::title, text, nullptr);
}

void ContainerPanel::setToggleGroup (int rowNumber, const juce::String& text)
{
    // "None" is stored as an empty string, the value the other methods treat as no group. Any
    // other text is accepted, so typing a new name such as "Mixer" creates that group, and the
    // rebuild then offers it in all rows.
    if (auto* row = rows[rowNumber])
        if (auto node = findContainer (row); node.isValid())
            node.setProperty (IDs::panelToggleGroup, text == "None" ? juce::String() : text, nullptr);
}

void ContainerPanel::setGeometry (int rowNumber, const juce::Identifier& property, const juce::String& text)
{
    auto* row = rows[rowNumber];
    auto node = findContainer (row);

    if (! node.isValid())
        return;

    // The labels show a prefix that the user may keep or delete: "X:120" and "120" both give 120.
    // getIntValue reads text without a leading number as 0, and the result is not limited to a
    // range.
    const auto number = text.containsChar (':') ? text.fromFirstOccurrenceOf (":", false, false) : text;
    node.setProperty (property, number.getIntValue(), nullptr);
}

//==============================================================================
bool ContainerPanel::isPanelContainer (const juce::ValueTree& tree) const
{
    return tree.hasType (IDs::PanelContainer);
}

// Common end of the listener callbacks. A change made outside the row controls rebuilds at once;
// several changes within one action collapse into a single queued update.
void ContainerPanel::treeChanged()
{
    // A row's own control is still running its handler: its row goes once that is done.
    if (runningActions > 0)
        triggerAsyncUpdate();
    else
        rebuildUI();
}

void ContainerPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Properties of other nodes are ignored. Writing selectedComp on gui, for instance, does not
    // rebuild the rows.
    if (isPanelContainer (tree))
        treeChanged();
}

void ContainerPanel::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (isPanelContainer (child))
        treeChanged();
}

void ContainerPanel::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    // The removed node is passed in separately, so its type can still be checked after it has left
    // the tree.
    if (isPanelContainer (child))
        treeChanged();
}

void ContainerPanel::handleAsyncUpdate()
{
    rebuildUI();
}

//==============================================================================
void ContainerPanel::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (headerColour);
    g.fillRect (0, 0, getWidth(), headerHeight);
}

// Places the header, the viewport and all rows. It depends on the number of rows, which is why
// rebuildUI calls it even though the panel's size has not changed.
void ContainerPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    titleLabel.setBounds (8, 0, w - 56, headerHeight);
    addButton.setBounds (w - 36, 4, 32, 22);
    viewport.setBounds (0, headerHeight, w, juce::jmax (0, h - headerHeight));
    // 12 narrower than the panel, and at least as tall as the visible area. Five rows need 280; in
    // a panel 230 high the visible area is 200, so the list scrolls.
    content.setSize (juce::jmax (0, w - 12), juce::jmax (h - headerHeight, rowPitch * rows.size()));

    const auto contentWidth = content.getWidth();
    // Width of one of the four geometry columns. For a panel 300 wide, content is 288 and q is 70,
    // so the labels start at 4, 74, 144 and 214, each 68 wide.
    const auto q = (contentWidth - 8) / 4;

    for (int r = 0; r < rows.size(); ++r)
    {
        auto& row = *rows[r];
        const auto t = 2 + rowPitch * r;

        row.selectButton.setBounds (4, t, 20, 24);
        row.visibilityToggle.setBounds (26, t, 20, 24);
        row.defaultToggle.setBounds (48, t, 20, 24);
        row.showButton.setBounds (70, t, 20, 24);
        row.titleLabel.setBounds (92, t, 70, 28);
        // Takes the width left after the fixed controls, ending 4 before the right edge of
        // content.
        row.groupBox.setBounds (164, t, contentWidth - 168, 24);

        const auto line = t + 26;
        row.xLabel.setBounds (4, line, q - 2, 22);
        row.yLabel.setBounds (q + 4, line, q - 2, 22);
        row.wLabel.setBounds (2 * q + 4, line, q - 2, 22);
        row.hLabel.setBounds (3 * q + 4, line, q - 2, 22);
    }
}
