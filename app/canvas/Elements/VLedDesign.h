// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

/** The design of an LED node: a round lamp the element draws itself (the plug-in has no
    control for it), lit in the colour named by `ledColour` while `isOn`, dark red otherwise.

    The LED reads its node when it is built and whenever the canvas places it, which the canvas
    does after every change of the node. It has no listener interface and no preview or test
    behaviour; a left press selects it under the undo step "Moving LED", and its "Duplicate LED"
    asks the canvas for a duplicate. Message thread only; owned by the canvas.
*/
class VLedDesign final : public DesignElement
{
public:
    explicit VLedDesign (const juce::ValueTree& node);
    ~VLedDesign() override;

    /** The registry's maker (the canvas is no listener of an LED). */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    /** The lamp colour of a `ledColour` text: "red", "green", "blue", "yellow", "orange" (exact,
        case-sensitive); chartreuse for any other text. */
    static juce::Colour colourFor (const juce::String& ledColourText);

    /** Copies `isOn`, `ledColour` and `compIndex` from the node and repaints. */
    void updateLed();
    void update() override { updateLed(); }
    void placedByCanvas() override { updateLed(); }

    /** Neither mode changes an LED. */
    void applyCanvasModes (bool, bool) override {}

    bool isLit() const noexcept { return isOn; }
    juce::Colour getLampColour() const noexcept { return lampColour; }
    int getCopiedCompIndex() const noexcept { return copiedCompIndex; }

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    void sendDuplicateRequest (int compIndex) override;

private:
    bool isOn = false;
    juce::Colour lampColour { 0xff7fff00 };
    int copiedCompIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLedDesign)
};
