// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Links/ParameterLinkHandler.h"

#include <memory>

class PresetParameters;

/** What the link binding needs of the design canvas to show a value on an element's design:
    the canvas's per-kind design lists (`knobIndex`, `faderIndex`, `dropDownIndex` are places in
    them) and two ways to set a design's value without notification. The designer page offers
    its canvas through this. Message thread only. */
class LinkedDesigns
{
public:
    enum class Kind { knob, fader, dropDown };

    virtual ~LinkedDesigns() = default;

    virtual int getNumDesigns (Kind kind) const = 0;

    /** Knob and fader designs: the inner slider's value becomes `value` (0..1), without
        notification. */
    virtual void setSliderValue (Kind kind, int index, float value) = 0;

    /** Drop-down designs: selects the item nearest to (items - 1) * value, without
        notification. */
    virtual void setDropDownNormalisedValue (int index, float value) = 0;
};

/** Shows a linked parameter's value (0..1) on the element's design: a KNOB or FADER moves its
    slider, a DROPDOWN selects the nearest item; other kinds, an element without its index
    property, or an index outside the canvas's list, change nothing. */
void showLinkedValue (LinkedDesigns& designs, const juce::ValueTree& element, float normalisedValue);

/** The designer page's parameter links: one ParameterLinkHandler over the GUI tree and the
    current preset, replaced whenever the page is told of another preset, with values shown on
    the designs (showLinkedValue) while the page has given it its canvas.

    Owned by the designer page, which calls setCurrentPreset from its constructor (with the
    instrument's current preset) and from its own setCurrentPreset, then repaints. Message
    thread only.
*/
class ParameterLinkBinding
{
public:
    explicit ParameterLinkBinding (juce::ValueTree guiTree, ParameterLinkHandler::Clock clock = {});

    /** Null while the page has no canvas; the designs must outlive the binding or be unset. */
    void setDesigns (LinkedDesigns* canvasDesigns) noexcept { designs = canvasDesigns; }

    /** With a preset: a new handler over (GUI tree, the preset's tree) replaces the old one
        and syncs once at once. Without one (null) the current handler stays. */
    void setCurrentPreset (PresetParameters* preset);

    /** The same over a PRESET tree directly. */
    void setCurrentPresetTree (const juce::ValueTree& presetTree);

    /** The current handler; null before the first preset. */
    ParameterLinkHandler* getHandler() const noexcept { return handler.get(); }

private:
    juce::ValueTree guiTree;
    ParameterLinkHandler::Clock clock;
    LinkedDesigns* designs = nullptr;
    std::unique_ptr<ParameterLinkHandler> handler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLinkBinding)
};
