// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Expansion;
class InstrumentParameters;

/** Picks presets of the open project to add to one pack: one toggle per preset (its name, as
    listed when the dialog was built), "Include current GUI skin" (on), and "Add Selected",
    "Add All Presets" and "Close". It only collects the choice; the page that opens it writes.
    Shown in a dialog window that owns it. Message thread.
*/
class AddPresetsDialog final : public juce::Component
{
public:
    /** `pack` (named in the title) and `parameters` must outlive the dialog. */
    AddPresetsDialog (Expansion* pack, InstrumentParameters& parameters);

    /** The chosen preset positions, in list order, and whether the GUI skin goes along. */
    std::function<void (const juce::Array<int>& presetIndices, bool includeGuiSkin)> onAdd;
    std::function<void()> onClose;

    juce::ToggleButton* getPresetToggle (int index) const noexcept { return presetToggles[index]; }
    int getNumPresetToggles() const noexcept { return presetToggles.size(); }
    juce::ToggleButton& getSkinToggle() noexcept { return skinToggle; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    InstrumentParameters& parameters;

    juce::Label title;
    juce::Viewport viewport;
    juce::Component content;
    juce::OwnedArray<juce::ToggleButton> presetToggles;
    juce::ToggleButton skinToggle { "Include current GUI skin" };
    juce::TextButton addSelectedButton { "Add Selected" }, addAllButton { "Add All Presets" }, closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddPresetsDialog)
};
