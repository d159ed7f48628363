// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the mouse wheel for the panel a row sits in: a slider of a property row takes the
    wheel only after it has been clicked, until the pointer leaves it. Until then the wheel
    passes to the slider's parents, so a property panel scrolls instead of changing whatever
    value happens to lie under the pointer.

    Attach one to a slider for the slider's life (the row owns both). Message thread.
*/
class WheelAfterClick final : private juce::MouseListener
{
public:
    explicit WheelAfterClick (juce::Slider& slider);
    ~WheelAfterClick() override;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Slider& slider;

    JUCE_DECLARE_NON_COPYABLE (WheelAfterClick)
};
