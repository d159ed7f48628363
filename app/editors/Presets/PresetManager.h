// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/InstrumentParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A small panel over the open instrument's presets: a title, a combo box that shows and
    selects the current preset, and the buttons "Add Preset", "Remove Preset" (never the last
    one), "Move Down" and "Move Up". Adding and removing ask first, in a non-blocking alert
    window that the manager owns (one at a time). It works only through the instrument
    wrapper; a new preset, whoever adds it, becomes the current one.

    The manager registers with every preset that becomes current and, when it goes, leaves
    the instrument and every preset it still has. Message thread only.
*/
class PresetManager : public juce::Component,
                      private InstrumentParameters::Listener,
                      private PresetParameters::Listener,
                      private juce::ComboBox::Listener,
                      private juce::Button::Listener
{
public:
    explicit PresetManager (InstrumentParameters& instrument);
    ~PresetManager() override;

    /** Refills the combo box with the preset names and shows the current preset. */
    void updatePresetList();

    void confirmAddPreset();
    void confirmRemovePreset();

    void resized() override;

    juce::Label& getTitleLabel() noexcept           { return titleLabel; }
    juce::ComboBox& getPresetComboBox() noexcept    { return presetComboBox; }
    juce::TextButton& getAddPresetButton() noexcept { return addPresetButton; }
    juce::TextButton& getRemovePresetButton() noexcept { return removePresetButton; }
    juce::TextButton& getMoveDownButton() noexcept  { return moveDownButton; }
    juce::TextButton& getMoveUpButton() noexcept    { return moveUpButton; }

    /** The pending confirmation, or null. */
    juce::AlertWindow* getConfirmWindow() const noexcept { return confirmWindow.get(); }

private:
    void presetNameChanged() override    { updatePresetList(); }
    void presetRemoved (int) override    { updatePresetList(); }
    void presetOrderChanged() override   { updatePresetList(); }
    void presetSelected (int index) override;
    void presetAdded (int index) override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    void listenToCurrentPreset();
    std::unique_ptr<juce::AlertWindow> makeConfirmWindow (const juce::String& title, const juce::String& message);
    /** Shows `confirmWindow` modally; its button 1 runs `onConfirm` while this manager lives. */
    void showConfirmWindow (std::function<void (juce::AlertWindow&)> onConfirm);

    InstrumentParameters& instrument;
    juce::Label titleLabel;
    juce::ComboBox presetComboBox;
    juce::TextButton addPresetButton { "Add Preset" };
    juce::TextButton removePresetButton { "Remove Preset" };
    juce::TextButton moveDownButton { "Move Down" };
    juce::TextButton moveUpButton { "Move Up" };
    std::unique_ptr<juce::AlertWindow> confirmWindow;
    int confirmGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
