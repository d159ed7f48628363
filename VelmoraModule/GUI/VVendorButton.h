// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The face's "Info" button that opens the vendor-information window (see VendorInfo.h).
    A framework text button drawn by the standard look with the colours of its element node.
    Message thread only. */
class VVendorButton : public juce::TextButton
{
public:
    VVendorButton();
    ~VVendorButton() override;

    /** Button fill when off and on, text when off and on, and the frame's outline. */
    void setColours (juce::Colour buttonOff, juce::Colour buttonOn, juce::Colour textOff,
                     juce::Colour textOn, juce::Colour border);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VVendorButton)
};
