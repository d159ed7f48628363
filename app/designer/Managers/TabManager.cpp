// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Managers/TabManager.h"

#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"

namespace
{
    // Edits the TAB children of a tabbed container's TABS node. The selector's item index is the
    // tab's index among the TAB children, and the selected tab is loaded into the name field and
    // two working colours. Typing and colour picks change those, and `applyTabChanges` compares
    // them with the node and writes the differences undoably. Adding, removing or renaming a tab
    // rebuilds the selector. The two names here tell which colour an open picker is editing.
    const juce::String tabColourSelectorName ("TabColor");
    const juce::String contentColourSelectorName ("ContentColor");

    constexpr juce::uint32 frameColour = 0xff3a3a3a;

    // Numbers from one for the user: index 0 gives "Tab 1".
    juce::String fallbackTabName (int index) { return "Tab " + juce::String (index + 1); }

    /** The page colour a tab shows: its own, or its tab colour when it has none. */
    juce::String contentColourText (const juce::ValueTree& tab)
    {
        return tab.hasProperty (IDs::tabContentColor) ? tab[IDs::tabContentColor].toString()
                                                      : tab[IDs::tabColor].toString();
    }
}

TabManager::TabManager (juce::ValueTree tabbedContainer)
    : node (std::move (tabbedContainer))
{
    titleLabel.setText ("Tab Manager", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);

    instructionsLabel.setText ("Select a tab to edit its properties:", juce::dontSendNotification);
    instructionsLabel.setJustificationType (juce::Justification::centred);

    nameLabel.setText ("Tab Name:", juce::dontSendNotification);
    tabColourLabel.setText ("Tab Color:", juce::dontSendNotification);
    contentColourLabel.setText ("BG Color:", juce::dontSendNotification);

    for (auto* button : { &tabColourButton, &contentColourButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2b353c));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2b353c));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &instructionsLabel, &tabSelector, &nameLabel, &nameField, &tabColourLabel,
             &tabColourButton, &contentColourLabel, &contentColourButton, &addButton, &removeButton, &closeButton })
        addAndMakeVisible (child);

    for (auto* button : { &addButton, &removeButton, &closeButton, &tabColourButton, &contentColourButton })
        button->addListener (this);

    nameField.setJustification (juce::Justification::centredLeft);
    nameField.addListener (this);
    tabSelector.addListener (this);

    if (node.isValid())
    {
        tabs = node.getChildWithName (IDs::TABS);

        if (! tabs.isValid())
        {
            // Created without undo, so merely opening the dialog leaves no step in the undo
            // history.
            tabs = juce::ValueTree (IDs::TABS);
            node.appendChild (tabs, nullptr);
        }
    }

    // The list must be filled first, because loading reads the selector's selected index.
    refreshTabList (0);
    loadSelectedTab();

    setSize (preferredWidth, preferredHeight);
}

TabManager::~TabManager()
{
    // Stops the picker's messages before any member they would touch is gone.
    colourPicker.close();
}

//==============================================================================
int TabManager::getNumTabs() const
{
    int count = 0;

    for (const auto& child : tabs)
        if (child.hasType (IDs::TAB))
            ++count;

    return count;
}

// Counts `index` down on TAB children only. With children TAB, other, TAB and index 1, the first
// TAB lowers it to 0, the other child is skipped without counting, and the second TAB is returned.
juce::ValueTree TabManager::getTab (int index) const
{
    if (index < 0)
        return {};

    // Children of other types are no tabs, as for the canvas element and the plug-in.
    for (const auto& child : tabs)
        if (child.hasType (IDs::TAB) && index-- == 0)
            return child;

    return {};
}

void TabManager::refreshTabList (int indexToSelect)
{
    // Silent, like the selection below, because a notification would run `comboBoxChanged` and
    // reload the name field while the user is typing in it.
    tabSelector.clear (juce::dontSendNotification);

    const auto count = getNumTabs();

    for (int i = 0; i < count; ++i)
    {
        const auto name = getTab (i)[IDs::tabName].toString();
        // Ids start at 1 since a ComboBox reserves 0 for "no selection"; the rest of the class
        // works with item indexes instead.
        tabSelector.addItem (name.isNotEmpty() ? name : fallbackTabName (i), i + 1);
    }

    // Without tabs the upper limit would be -1, so nothing is selected; the selected index is then
    // -1, for which `getTab` returns an invalid tree.
    if (count > 0)
        tabSelector.setSelectedItemIndex (juce::jlimit (0, count - 1, indexToSelect), juce::dontSendNotification);
}

void TabManager::loadSelectedTab()
{
    const auto tab = getTab (tabSelector.getSelectedItemIndex());

    // Leaves the name and colours as they were; `paint` makes the same check and draws no
    // swatches.
    if (! tab.isValid())
        return;

    // Shown without a change message: only the user's own edits write the tab.
    nameField.setText (tab[IDs::tabName].toString(), juce::dontSendNotification);
    tabColour = ColourText::toColour (tab[IDs::tabColor].toString());
    contentColour = ColourText::toColour (contentColourText (tab));
    repaint();
}

// Runs on every keystroke, on loss of focus and on each colour pick, so it has to be cheap and
// silent when nothing differs.
void TabManager::applyTabChanges()
{
    const auto index = tabSelector.getSelectedItemIndex();
    auto tab = getTab (index);

    if (! tab.isValid())
        return;

    auto name = nameField.getText();

    // Clearing the field for the third tab stores "Tab 3", while the field itself stays empty for
    // further typing.
    if (name.isEmpty())
        name = fallbackTabName (index);

    const auto nameChanged = tab[IDs::tabName].toString() != name;
    const auto tabColourChanged = ColourText::toColour (tab[IDs::tabColor].toString()) != tabColour;
    // Must be worked out before the tab colour is written, as a tab without its own page colour
    // falls back to it. If such a tab goes from ff222222 to ffff0000, this is false, and the page
    // colour is then stored as ff222222.
    const auto contentColourChanged = ColourText::toColour (contentColourText (tab)) != contentColour;

    // Returning before the transaction starts keeps a plain loss of focus from opening an empty
    // undo step.
    if (! (nameChanged || tabColourChanged || contentColourChanged))
        return;

    // One transaction covers up to three property writes, so they are undone together.
    VUndoManager::newTransaction ("Change Tab Properties");
    auto* undo = VUndoManager::getInstance();

    if (nameChanged)
        tab.setProperty (IDs::tabName, name, undo);

    if (tabColourChanged)
        tab.setProperty (IDs::tabColor, ColourText::toText (tabColour), undo);

    // A page without a colour of its own follows the tab colour: keep it as it was shown.
    if (contentColourChanged || (tabColourChanged && ! tab.hasProperty (IDs::tabContentColor)))
        tab.setProperty (IDs::tabContentColor, ColourText::toText (contentColour), undo);

    // Only the name appears in the selector, so colour changes need no rebuild; passing the same
    // index keeps the tab selected.
    if (nameChanged)
        refreshTabList (index);

    repaint();
}

void TabManager::addTab()
{
    if (! tabs.isValid())
        return;

    VUndoManager::newTransaction ("Add New Tab");

    juce::ValueTree tab (IDs::TAB);
    // The tab is not in the tree yet, so its properties need no undo. Only the append is undoable,
    // and undoing it takes the whole tab away in one step.
    tab.setProperty (IDs::tabName, "New Tab", nullptr);
    tab.setProperty (IDs::tabColor, "ff222222", nullptr);
    tab.setProperty (IDs::tabContentColor, "ff1a1a1a", nullptr);
    tab.setProperty (IDs::tabId, juce::Uuid().toString(), nullptr);
    tabs.appendChild (tab, VUndoManager::getInstance());

    // The new tab was appended last, so the last index selects it.
    refreshTabList (getNumTabs() - 1);
    loadSelectedTab();
}

void TabManager::removeSelectedTab()
{
    const auto index = tabSelector.getSelectedItemIndex();
    const auto count = getNumTabs();
    const auto tab = getTab (index);

    // The last remaining tab cannot be removed.
    if (! tab.isValid() || count <= 1)
        return;

    VUndoManager::newTransaction ("Remove Tab");
    tabs.removeChild (tab, VUndoManager::getInstance());

    // `count` was taken before the removal, so the last index is now `count - 2`. Removing index 2
    // of three tabs selects 1; removing index 0 selects 0, the tab that moved up.
    refreshTabList (juce::jmin (index, count - 2));
    loadSelectedTab();
}

//==============================================================================
void TabManager::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
        addTab();
    else if (button == &removeButton)
        removeSelectedTab();
    else if (button == &closeButton)
    {
        // Ends the modal state, after which the modal manager deletes the window and this manager
        // with it.
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
    }
    else if (button == &tabColourButton)
        colourPicker.open (tabColourSelectorName, tabColour, *this, *button);
    else if (button == &contentColourButton)
        colourPicker.open (contentColourSelectorName, contentColour, *this, *button);
}

void TabManager::textEditorTextChanged (juce::TextEditor&)
{
    applyTabChanges();
}

void TabManager::textEditorFocusLost (juce::TextEditor&)
{
    applyTabChanges();
}

void TabManager::comboBoxChanged (juce::ComboBox*)
{
    // Nothing has to be saved for the tab being left, because its edits were written as they were
    // made.
    loadSelectedTab();
}

void TabManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);

    if (selector == nullptr)
        return;

    // Both pickers report to this one callback, so the name given on opening decides which working
    // colour changes.
    if (selector->getName() == tabColourSelectorName)
        tabColour = selector->getCurrentColour();
    else if (selector->getName() == contentColourSelectorName)
        contentColour = selector->getCurrentColour();
    else
        return;

    applyTabChanges();
    repaint();
}

//==============================================================================
void TabManager::drawColourSwatch (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour) const
{
    constexpr int square = 5;

    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (area);

    // Checkerboard under the colour, so its alpha shows.
    g.saveState();
    // Squares at the right and bottom edges can overhang: in an area 22 px wide the fifth starts
    // at 20 and would reach 25, so the clip cuts it off at 22.
    g.reduceClipRegion (area);
    g.setColour (juce::Colour (frameColour));

    for (int a = 0; a * square < area.getWidth(); ++a)
        for (int b = 0; b * square < area.getHeight(); ++b)
            if ((a + b) % 2 == 0)
                g.fillRect (area.getX() + a * square, area.getY() + b * square, square, square);

    g.restoreState();

    // Drawn over the squares, so an opaque colour hides them and a translucent one lets them
    // through.
    g.setColour (colour);
    g.fillRect (area);
    g.setColour (juce::Colour (frameColour));
    g.drawRect (area, 1);
}

void TabManager::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (frameColour));
    g.drawRect (getLocalBounds(), 1);

    if (! getTab (tabSelector.getSelectedItemIndex()).isValid())
        return;

    // The buttons start at 10 + 80 = 90, so a swatch covers 60 to 80, under the right end of the
    // label. Children paint over their parent, so a longer label text would run across it.
    const auto swatchFor = [] (const juce::Component& button)
    {
        return juce::Rectangle<int> (button.getX() - 30, button.getY(), 20, button.getHeight());
    };

    drawColourSwatch (g, swatchFor (tabColourButton), tabColour);
    drawColourSwatch (g, swatchFor (contentColourButton), contentColour);
}

// The rows and gaps take 290 px, the bottom buttons 40 and the margins 20, so every row gets its
// full height only from 350 px upwards.
void TabManager::resized()
{
    constexpr int labelWidth = 80;

    auto area = getLocalBounds().reduced (10);

    titleLabel.setBounds (area.removeFromTop (30));
    instructionsLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (10);
    tabSelector.setBounds (area.removeFromTop (30));
    area.removeFromTop (10);

    auto nameRow = area.removeFromTop (50);
    nameLabel.setBounds (nameRow.removeFromLeft (labelWidth));
    nameField.setBounds (nameRow);
    area.removeFromTop (10);

    const auto colourRow = [&] (juce::Label& label, juce::Button& button)
    {
        auto row = area.removeFromTop (50);
        label.setBounds (row.removeFromLeft (labelWidth));
        button.setBounds (row.removeFromLeft (100));
    };

    colourRow (tabColourLabel, tabColourButton);
    area.removeFromTop (10);
    colourRow (contentColourLabel, contentColourButton);
    area.removeFromTop (20);

    // Taken from the bottom, so any spare height opens up above the buttons.
    auto buttons = area.removeFromBottom (40);
    addButton.setBounds (buttons.removeFromLeft (80));
    buttons.removeFromLeft (10);
    removeButton.setBounds (buttons.removeFromLeft (100));
    buttons.removeFromLeft (10);
    closeButton.setBounds (buttons.removeFromLeft (60));
}
