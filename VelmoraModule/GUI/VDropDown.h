// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUI/VLookAndFeel.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The face's drop-down: a framework combo box drawn by its own VLookAndFeel.

    What it lists is decided by whoever builds it: an instrument's presets, FX chain preset
    names, or the choice texts of one engine parameter. This class only shows items and reports
    selections (the framework's listeners and onChange); it knows nothing of the processor.
    Message thread only.
*/
class VDropDown : public juce::ComboBox
{
public:
    /** The box's colours, and the pop-up menu's colours where a node gives them. */
    struct Colours
    {
        juce::Colour background, text, outline, arrow;
        std::optional<juce::Colour> popupBackground, popupText, popupHighlightBackground, popupHighlightText;

        /** From an element node's colour texts (ColourText): the box's four always (a missing
            text is transparent black); the pop-up's only when the node has a non-empty text. */
        static Colours fromNode (const juce::ValueTree& node);
    };

    VDropDown();
    ~VDropDown() override;

    VLookAndFeel& getOwnedLookAndFeel() noexcept { return lnf; }

    /** The box's colours; then, on the look-and-feel for the pop-up menu and in this order:
        the menu background (also the highlighted item's background), the menu text (also the
        highlighted text), the highlighted background, the highlighted text. */
    void setColours (const Colours& colours);

    /** The typeface of the box's text (empty is allowed: the font registry resolves it). */
    void setTypefaceName (const juce::String& typefaceName);

    /** Centred text, or centred left. */
    void setCentredText (bool shouldCentre);

    /** Replaces the items by the texts as items 1 to n, every text kept, an empty one too
        (the framework's addItem would drop it). Nothing selected, no notification. */
    void setItemTexts (const juce::StringArray& texts);

    /** Presets as items 1 to n with the preset at `selectedIndex` selected, without notification
        (an index outside the list selects nothing). */
    void showPresets (const juce::StringArray& presetNames, int selectedIndex);

    /** FX chain preset names as items 1 to n showing "Select FX Preset" with nothing selected;
        with no names, the single item "No FX Presets", selected. No notification. */
    void showFxPresets (const juce::StringArray& fxPresetNames);

    /** When no item has a non-zero id: one item 1, the link id or "Select" when that is empty,
        selected without notification. Returns whether it was added. */
    bool addFallbackItemIfEmpty (const juce::String& linkId);

private:
    VLookAndFeel lnf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDropDown)
};
