// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The inspector's property panel: the framework's panel, whose background ignores mouse
    presses. Message thread only. */
class CustomPropertyPanel final : public juce::PropertyPanel
{
public:
    using juce::PropertyPanel::PropertyPanel;

    void mouseDown (const juce::MouseEvent&) override {}
};
