// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A tab of the FX asset panel's tab row: a rounded accent fill while active, a darker one
    under the mouse. A release inside it calls `onClick`. Message thread. */
class FXTabButton final : public juce::Component
{
public:
    explicit FXTabButton (const juce::String& text);

    const juce::String& getText() const noexcept { return text; }

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    std::function<void()> onClick;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override  { repaint(); }

private:
    juce::String text;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXTabButton)
};
