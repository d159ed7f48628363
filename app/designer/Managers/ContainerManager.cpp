// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Managers/ContainerManager.h"

#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    // Edits one panel container node through a small form. Loading copies the node into the
    // controls and remembers the title and behaviour as shown; later callbacks compare against
    // those and write only what the user changed. A colour button records its slot in
    // `editingColour` and opens the picker, whose change messages then update that slot, the node
    // and the painted swatch.
    constexpr juce::uint32 defaultHeader = 0xff3a3a3a, defaultBackground = 0xff2a2a2a, defaultBorder = 0xff4a4a4a;

    // Any slot other than header and background maps to the border property, so callers must rule
    // out `none` first.
    const juce::Identifier& propertyOf (int slot)
    {
        switch (slot)
        {
            case ContainerManager::header:     return IDs::headerColor;
            case ContainerManager::background: return IDs::bgColor;
            default:                           return IDs::borderColor;
        }
    }

    // The fallback serves only a missing property; one that is present is converted whatever it
    // holds.
    juce::Colour readColour (const juce::ValueTree& node, const juce::Identifier& property, juce::uint32 fallback)
    {
        return node.hasProperty (property) ? ColourText::fromArgbNumber (node[property]) : juce::Colour (fallback);
    }
}

ContainerManager::ContainerManager (juce::ValueTree panelContainer)
    : node (std::move (panelContainer))
{
    titleLabel.setText ("Container Manager", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);

    nameLabel.setText ("Name:", juce::dontSendNotification);
    headerLabel.setText ("Header Color:", juce::dontSendNotification);
    backgroundLabel.setText ("Background Color:", juce::dontSendNotification);
    borderLabel.setText ("Border Color:", juce::dontSendNotification);
    behaviourLabel.setText ("Behavior:", juce::dontSendNotification);

    // The item ids are the numbers stored in the node's behaviour property, so renumbering them
    // would change the meaning of saved designs. Id 0 is left out because JUCE uses it for
    // "nothing selected".
    behaviourBox.addItem ("Normal", 1);
    behaviourBox.addItem ("Collapsible", 2);
    behaviourBox.addItem ("Draggable Only", 3);

    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &nameLabel, &nameField, &headerLabel, &headerButton, &backgroundLabel, &backgroundButton,
             &borderLabel, &borderButton, &behaviourLabel, &behaviourBox, &closeButton })
        addAndMakeVisible (child);

    for (auto* button : { &closeButton, &headerButton, &backgroundButton, &borderButton })
        button->addListener (this);

    nameField.setJustification (juce::Justification::centredLeft);
    nameField.addListener (this);
    behaviourBox.addListener (this);

    loadFromContainer();
    // Comes last because it triggers `resized`, which lays out the children added above; the
    // dialog window then takes this size.
    setSize (preferredWidth, preferredHeight);
}

ContainerManager::~ContainerManager()
{
    // Detaches the picker while the manager is still whole, so no pick can call back into a
    // half-destroyed object.
    colourPicker.close();
}

//==============================================================================
void ContainerManager::loadFromContainer()
{
    if (! node.isValid())
        return;

    // The default title is remembered as shown too, so a node without a title does not gain one
    // just because the name field lost focus.
    shownTitle = TreeValues::getString (node, IDs::title, "Panel");
    nameField.setText (shownTitle, juce::dontSendNotification);

    headerColour = readColour (node, IDs::headerColor, defaultHeader);
    backgroundColour = readColour (node, IDs::bgColor, defaultBackground);
    borderColour = readColour (node, IDs::borderColor, defaultBorder);

    shownBehaviour = TreeValues::getInt (node, IDs::behavior, 1);
    behaviourBox.setSelectedId (shownBehaviour, juce::dontSendNotification);

    repaint();
}

// Compares with what was shown, not with the node. If the field shows "A" and the node is renamed
// "B" elsewhere, losing focus writes nothing and "B" stays.
void ContainerManager::applyChanges()
{
    if (! node.isValid())
        return;

    // Stored as typed, also when empty.
    if (const auto title = nameField.getText(); title != shownTitle)
    {
        // Updated before the write, because `setProperty` calls the tree's listeners at once, and
        // a nested call here must find no difference left.
        shownTitle = title;
        node.setProperty (IDs::title, title, nullptr);
    }

    // A stored behaviour that matches no item, such as 7, leaves the box at id 0; the test for 0
    // keeps that stored number from being overwritten when only the title changes.
    if (const auto behaviour = behaviourBox.getSelectedId(); behaviour != 0 && behaviour != shownBehaviour)
    {
        shownBehaviour = behaviour;
        node.setProperty (IDs::behavior, behaviour, nullptr);
    }
}

juce::Colour ContainerManager::getColour (ColourSlot slot) const
{
    switch (slot)
    {
        case header:     return headerColour;
        case background: return backgroundColour;
        case border:     return borderColour;
        case none:       break;
    }

    // Reached for `none`: a default JUCE colour, which is transparent black.
    return {};
}

//==============================================================================
void ContainerManager::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        // The search finds nothing when the manager is shown outside a dialog, and the button then
        // has no effect. In its own window, deletion is posted for later, so this click handler
        // can still return through the button.
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->closeButtonPressed();

        return;
    }

    const auto slot = button == &headerButton     ? header
                    : button == &backgroundButton ? background
                    : button == &borderButton     ? border
                                                  : none;

    if (slot == none)
        return;

    // The picker does not know its slot, so it is recorded here. `open` detaches this manager from
    // any earlier picker, so a late message from that one cannot land in the new slot.
    editingColour = slot;
    colourPicker.open ({}, getColour (slot), *this, *button);
}

void ContainerManager::textEditorFocusLost (juce::TextEditor&)
{
    applyChanges();
}

void ContainerManager::comboBoxChanged (juce::ComboBox*)
{
    applyChanges();
}

void ContainerManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);

    // The slot must be known before a colour is taken, since `propertyOf` would send `none` to the
    // border.
    if (selector == nullptr || editingColour == none || ! node.isValid())
        return;

    const auto colour = selector->getCurrentColour();

    switch (editingColour)
    {
        case header:     headerColour = colour; break;
        case background: backgroundColour = colour; break;
        case border:     borderColour = colour; break;
        default:         return;
    }

    // Widened to 64 bits to keep the number positive: opaque ff2a2a2a is stored as 4280953386,
    // where a 32-bit int would hold -14013910.
    node.setProperty (propertyOf (editingColour), (juce::int64) colour.getARGB(), nullptr);
    repaint();
}

//==============================================================================
juce::Rectangle<int> ContainerManager::getSwatchArea (const juce::Button& chooseButton) const
{
    // The 60 px right of the label; the button follows 10 px further on.
    return juce::Rectangle<int> (chooseButton.getX() - 70, chooseButton.getY(), 60, chooseButton.getHeight()).reduced (2);
}

void ContainerManager::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2d2d2d));

    const std::pair<const juce::Button*, juce::Colour> swatches[] {
        { &headerButton, headerColour }, { &backgroundButton, backgroundColour }, { &borderButton, borderColour }
    };

    for (const auto& [button, colour] : swatches)
    {
        // Derived from the button's bounds, so the swatches follow the layout without fields of
        // their own.
        const auto area = getSwatchArea (*button);
        g.setColour (colour);
        g.fillRect (area);
        g.setColour (juce::Colours::white);
        g.drawRect (area, 1);
    }
}

void ContainerManager::resized()
{
    constexpr int labelWidth = 120, rowHeight = 30, rowGap = 10;

    auto area = getLocalBounds().reduced (20);

    titleLabel.setBounds (area.removeFromTop (30));
    area.removeFromTop (20);

    // Takes each row off the top of the shared `area`, so the order of the calls is the order on
    // screen. It returns what remains to the right of the label.
    auto nextRow = [&] (juce::Label& label, bool gapBefore)
    {
        if (gapBefore)
            area.removeFromTop (rowGap);

        auto row = area.removeFromTop (rowHeight);
        label.setBounds (row.removeFromLeft (labelWidth));
        return row;
    };

    nameField.setBounds (nextRow (nameLabel, false));

    for (auto [label, button] : { std::pair { &headerLabel, &headerButton }, std::pair { &backgroundLabel, &backgroundButton },
                                  std::pair { &borderLabel, &borderButton } })
    {
        auto row = nextRow (*label, true);
        // Room for the swatch, and it must match the 70 in `getSwatchArea`. The button starts at
        // 20 + 120 + 70 = 210, and the swatch fills 142 to 198 after its 2 px inset.
        row.removeFromLeft (70);
        button->setBounds (row.removeFromLeft (100));
    }

    auto behaviourRow = nextRow (behaviourLabel, true);
    behaviourBox.setBounds (behaviourRow.removeFromLeft (150));

    // At the preferred height 310 px lie inside the margins. The title takes 50, the five rows
    // with their gaps 190 and this space 20, which leaves 50 for the 30 px button row.
    area.removeFromTop (20);
    auto bottom = area.removeFromBottom (rowHeight);
    closeButton.setBounds (bottom.withSizeKeepingCentre (juce::jmin (100, bottom.getWidth()), bottom.getHeight()));
}
