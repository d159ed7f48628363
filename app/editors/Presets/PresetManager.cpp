// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"
#include "editors/Presets/PresetManager.h"

#include "GUI/DialogKeyboard.h"

// Shows the instrument's presets in a combo box with buttons to add, remove and reorder them. User
// input goes to the instrument, and its listener calls bring changes back to the box, which is
// updated without notification so that an update does not select again. Moving acts at once, while
// adding and removing first ask in a modal window. One such window is held at a time, and a
// counter tells its answer from that of a window already replaced.
PresetManager::PresetManager (InstrumentParameters& instrumentToEdit) : instrument (instrumentToEdit)
{
    titleLabel.setFont (titleLabel.getFont().boldened());
    titleLabel.setText ("Preset Manager", juce::dontSendNotification);
    updatePresetList();

    presetComboBox.addListener (this);

    for (auto* button : { &addPresetButton, &removePresetButton, &moveDownButton, &moveUpButton })
        button->addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &presetComboBox, &addPresetButton,
                                                                 &removePresetButton, &moveUpButton, &moveDownButton })
        addAndMakeVisible (child);

    instrument.addListener (this);
    listenToCurrentPreset();
}

PresetManager::~PresetManager()
{
    instrument.removeListener (this);

    // Selecting another preset does not unregister from the earlier one, so the manager may be
    // listening to several presets and has to leave them all.
    for (auto* preset : instrument.getAllPresets())
        preset->removeListener (this);

    confirmWindow = nullptr;
}

void PresetManager::listenToCurrentPreset()
{
    if (auto* preset = instrument.getCurrentPreset())
    {
        preset->removeListener (this);   // one entry however often it becomes current
        preset->addListener (this);
    }
}

void PresetManager::updatePresetList()
{
    presetComboBox.clear (juce::dontSendNotification);
    // Item ids start at 1 because ComboBox reserves 0 for "nothing selected"; preset index 2
    // therefore has id 3.
    presetComboBox.addItemList (instrument.getPresetNames(), 1);

    const auto selected = instrument.getSelectedPresetIndex();

    // With an index out of range the box stays without a selection, as clear() left it.
    if (selected >= 0 && selected < instrument.getNumPresets())
        presetComboBox.setSelectedId (selected + 1, juce::dontSendNotification);

    resized();
}

void PresetManager::presetSelected (int index)
{
    listenToCurrentPreset();

    if (presetComboBox.getSelectedItemIndex() != index)
        presetComboBox.setSelectedItemIndex (index, juce::dontSendNotification);
}

// Selects first, because updatePresetList takes the shown row from the instrument's selected
// index.
void PresetManager::presetAdded (int index)
{
    instrument.selectPreset (index);
    updatePresetList();
}

void PresetManager::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetComboBox)
        instrument.selectPreset (presetComboBox.getSelectedItemIndex());
}

// Adding needs no current preset, so it is handled before the null test that guards the two moves.
void PresetManager::buttonClicked (juce::Button* button)
{
    if (button == &addPresetButton)
        confirmAddPreset();
    else if (button == &removePresetButton)
        confirmRemovePreset();
    else if (auto* preset = instrument.getCurrentPreset())
    {
        if (button == &moveDownButton)
            instrument.movePresetDown (preset->getPresetState());
        else if (button == &moveUpButton)
            instrument.movePresetUp (preset->getPresetState());
    }
}

std::unique_ptr<juce::AlertWindow> PresetManager::makeConfirmWindow (const juce::String& title, const juce::String& message)
{
    // The window is associated with the grandparent; without one the pointer is null, which
    // AlertWindow accepts.
    auto* parent = getParentComponent();
    auto* associated = parent != nullptr ? parent->getParentComponent() : nullptr;

    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon, associated);
    window->setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    window->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));
    return window;
}

void PresetManager::confirmAddPreset()
{
    // Destroys a window still open before the next is built, so two never exist together.
    confirmWindow = nullptr;
    confirmWindow = makeConfirmWindow ("Add new preset?", "Enter preset name below");
    confirmWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    confirmWindow->addButton ("Add Preset", 1, juce::KeyPress (juce::KeyPress::returnKey));
    // "Preset name" is also the key the callback reads the text by, so both strings must stay
    // equal.
    confirmWindow->addTextEditor ("Preset name", "New Preset", {});

    showConfirmWindow ([this] (juce::AlertWindow& window)
    {
        instrument.addPreset (window.getTextEditorContents ("Preset name"));
    });
}

void PresetManager::confirmRemovePreset()
{
    // The last preset stays: with one left, the button does nothing and no window opens.
    if (instrument.getNumPresets() < 2)
        return;

    const auto* preset = instrument.getCurrentPreset();
    const auto name = preset != nullptr ? preset->getPresetName() : juce::String();

    confirmWindow = nullptr;
    confirmWindow = makeConfirmWindow ("Remove \"" + name + "\" preset?", "Warning: this step cannot be undone");
    confirmWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Has no Return shortcut, unlike "Add Preset", since the removal cannot be undone.
    confirmWindow->addButton ("Remove Preset", 1);

    showConfirmWindow ([this] (juce::AlertWindow&) { instrument.removeCurrentPreset(); });
}

// Opens `confirmWindow`, which must already be set, and runs `onConfirm` only for result 1. Modal
// answers arrive later, so each carries its number: if window 1 is replaced by window 2, an answer
// from the first compares 1 with 2 and is dropped before its dangling `window` pointer is used.
void PresetManager::showConfirmWindow (std::function<void (juce::AlertWindow&)> onConfirm)
{
    juce::Component::SafePointer<PresetManager> safeThis (this);
    auto* window = confirmWindow.get();
    const auto generation = ++confirmGeneration;
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, window, generation, onConfirm] (int result)
    {
        // A window replaced or deleted meanwhile answers nothing.
        if (safeThis == nullptr || safeThis->confirmGeneration != generation || safeThis->confirmWindow == nullptr)
            return;

        // Runs while the window still exists, as the add callback reads its text editor.
        if (result == 1)
            onConfirm (*window);

        // The window is only hidden; `confirmWindow` owns it until the next dialog or the
        // destructor, which is why enterModalState is told not to delete it.
        window->exitModalState (result);
        window->setVisible (false);
    }), false);

    Velmora::DialogKeyboard::giveToFirstTextBox (*window);
}

void PresetManager::resized()
{
    auto area = getLocalBounds();
    // The button row gets what the two thirds leave: a height of 91 gives 30, 30 and 31.
    const auto third = area.getHeight() / 3;
    titleLabel.setBounds (area.removeFromTop (third));
    presetComboBox.setBounds (area.removeFromTop (third));

    const auto slice = area.getWidth() / 4;

    for (auto* button : { &addPresetButton, &removePresetButton, &moveDownButton, &moveUpButton })
    {
        // Quarter-width cells with a 2 pixel margin: a width of 203 gives slices of 50, buttons 46
        // wide and 3 unused pixels on the right.
        auto cell = area.removeFromLeft (slice).reduced (2);
        button->setBounds (cell.withWidth (juce::jmax (0, cell.getWidth())).withHeight (juce::jmax (0, cell.getHeight())));
    }
}
