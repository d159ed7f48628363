// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Inspector/ElementPropertySet.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FileChooserService;

/** The inspector's pages: one builder per element kind, each returning new rows bound to the
    element node (InspectorRows), plus the two settings sections of the face itself.

    `preset` is the PRESET node the face is edited against (invalid when the instrument has
    none); `chooser` answers the image rows' file dialogs (null: the platform's dialog). Enabled
    states a page computes are taken when it is built. Message thread only. */
namespace ElementProperties
{
    // Image-based press elements.
    ElementPropertySet createButtonProperties (const juce::ValueTree& node, FileChooserService* chooser = nullptr);
    ElementPropertySet createDrumPadProperties (const juce::ValueTree& node, FileChooserService* chooser = nullptr);

    // Fader and on-screen keyboard.
    ElementPropertySet createFaderProperties (const juce::ValueTree& node, const juce::ValueTree& preset,
                                              FileChooserService* chooser = nullptr);
    ElementPropertySet createKeyboardProperties (const juce::ValueTree& node);

    // Colour-styled elements.
    ElementPropertySet createDropDownProperties (const juce::ValueTree& node);
    ElementPropertySet createAnalyzerProperties (const juce::ValueTree& node);

    // The preset and expansion browser. `projectRoot` is VELMORA_STATE, which holds the
    // preset browser's style node DIALOGSTYLES.
    ElementPropertySet createBrowserProperties (const juce::ValueTree& node, juce::ValueTree projectRoot);
    ElementPropertySet createBrowserGeneralProperties (const juce::ValueTree& node);

    /** The project root's DIALOGSTYLES child, appended through the undo history (joining the
        open transaction) when missing; invalid for an invalid root. */
    juce::ValueTree getOrCreateDialogStyles (juce::ValueTree projectRoot);

    /** Appends the preset browser's 15 colour rows to `style` and its 29 slider and 11 toggle
        rows to `control`, bound to `styles` under the prefix "presetBrowser". */
    void addPresetBrowserStyleProperties (ElementPropertySet& set, const juce::ValueTree& styles);

    // Knob and label.
    ElementPropertySet createKnobProperties (const juce::ValueTree& node, const juce::ValueTree& preset,
                                             FileChooserService* chooser = nullptr);
    ElementPropertySet createLabelProperties (const juce::ValueTree& node);

    // Meters.
    ElementPropertySet createMeterProperties (const juce::ValueTree& node, FileChooserService* chooser = nullptr);
    ElementPropertySet createVUMeterProperties (const juce::ValueTree& node, FileChooserService* chooser = nullptr);
    ElementPropertySet createMidiMeterProperties (const juce::ValueTree& node, FileChooserService* chooser = nullptr);

    // Static image and vendor button.
    ElementPropertySet createStaticImageProperties (const juce::ValueTree& node, FileChooserService* chooser = nullptr);
    ElementPropertySet createVendorButtonProperties (const juce::ValueTree& node);

    // Visual EQ and the two containers.
    ElementPropertySet createVisualEQProperties (const juce::ValueTree& node);
    ElementPropertySet createPanelContainerProperties (const juce::ValueTree& node);
    ElementPropertySet createTabbedContainerProperties (const juce::ValueTree& node);

    /** "Editor Settings": grid and snapping of the canvas, on the GUI node. */
    juce::Array<juce::PropertyComponent*> createEditorSettingsProperties (const juce::ValueTree& gui);

    /** "GUI Settings": size, background and colour filter of the face, on the GUI node. */
    juce::Array<juce::PropertyComponent*> createGUISettingsProperties (const juce::ValueTree& gui,
                                                                       FileChooserService* chooser = nullptr);
}
