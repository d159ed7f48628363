// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The drop-down's look: a flat rounded box with a chevron, and text in a typeface taken from
    the font registry. Everything else is the framework's V4 look with the colours the loaders
    set. Each drop-down owns one; it is never the application default. Message thread only. */
class VLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VLookAndFeel();
    ~VLookAndFeel() override;

    void setComboBoxTypefaceName (const juce::String& name) { comboBoxTypefaceName = name; }
    const juce::String& getComboBoxTypefaceName() const noexcept { return comboBoxTypefaceName; }

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    /** The chevron drawn for a box of this size, in the box's own coordinates. */
    static juce::Path createArrowPath (int width, int height);

private:
    juce::String comboBoxTypefaceName { "Arial" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLookAndFeel)
};
