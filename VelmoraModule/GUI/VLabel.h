// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text label of the face: transparent background and outline, white centred text that may
    shrink to a tenth of its width, not editable, and transparent to the mouse until a panel
    toggle makes it take clicks (setInterceptsMouseClicks). Message thread only. */
class VLabel : public juce::Label
{
public:
    VLabel();
    ~VLabel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLabel)
};
