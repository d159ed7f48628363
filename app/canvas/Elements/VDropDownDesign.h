// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

class VDropDown;

/** The design of a DROPDOWN node: the plug-in's drop-down (`VDropDown`) with the items the
    finished face would offer, the drop-down's actions menu ("Drop-down Actions:") and the undo
    step "Moving dropdown".

    What it lists:
    - a preset selector (linked to "Preset Select", or to "L Out", the text that the drop-down
      creator, the link row and stored faces write for it) lists the open project's presets by
      name, as the plug-in's face lists its instrument's, or "No Presets"; the item shown is
      the one at the instrument's `selectedPresetIndex`, and follows it;
    - one with `presetType` 1 lists the FX chain presets ("*.fxpreset") in test mode, else
      "FX Presets (Test Mode Only)";
    - one linked to a choice parameter lists that parameter's choices;
    - otherwise the link text, or "Select Parameter" without a link.

    Choosing preset i in preview or test mode makes preset i of the open project the current
    one through the canvas's `onPresetSelected` (without a hub: `selectedPresetIndex` is written,
    without undo); the engine stays on the project. The FX chain preset files are kept with
    their list, so choosing item i loads exactly the file shown at i (`onFXPresetSelected`).
    Every choice also writes the normalised index into `componentValue` (without undo), and a
    value written there from outside selects the nearest item of a list that is no preset list.
    Message thread only; owned by the canvas.
*/
class VDropDownDesign final : public DesignElement
{
public:
    /** What the canvas hears from a drop-down. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    explicit VDropDownDesign (const juce::ValueTree& node);
    ~VDropDownDesign() override;

    /** The registry's maker: a drop-down with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** True for the link of a preset selector: "Preset Select", or "L Out" as stored faces,
        the drop-down creator and the link row write it. */
    static bool isPresetSelectLink (const juce::String& link);

    /** Rebuilds the control: items, selection, colours, typeface, justification, bounds. */
    void update() override;
    void updateDropDown() { update(); }

    /** Test mode: FX chain preset lists show their files and choices load presets. */
    void setTestMode (bool shouldBeInTestMode);
    bool isInTestMode() const noexcept { return testMode; }

    void applyCanvasModes (bool previewMode, bool testMode) override;

    /** Selects the item nearest to (items - 1) x `value` (clamped to 0 .. 1), without
        notification. */
    void setNormalisedValue (float value);

    void setDropDownIndex (int index) { setKindIndex (index); }

    /** The inner drop-down (always present after the first update). */
    VDropDown* getDropDown() const;

    /** The FX preset files listed, in item order (empty for other lists). */
    const juce::Array<juce::File>& getListedFiles() const noexcept { return listedFiles; }

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    bool innerControlTakesMouse() const override;

private:
    enum class ListKind { presets, fxPresetFiles, other };

    void fillItems (VDropDown& box, const juce::String& link, int presetType);
    void showCurrentPreset (VDropDown& box);
    void choiceMade();

    /** Follows the instrument's presets for a preset list. */
    class PresetWatcher;
    void presetSelectionChanged();

    juce::ListenerList<Listener> listeners;
    bool testMode = false;
    ListKind listKind = ListKind::other;
    juce::Array<juce::File> listedFiles;
    juce::ValueTree instrument;
    int numListedPresets = 0;    // item i < this is preset i (the i-th PRESET of the instrument)
    std::unique_ptr<PresetWatcher> presetWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDropDownDesign)
};
