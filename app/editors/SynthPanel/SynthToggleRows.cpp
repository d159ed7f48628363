// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/SynthPanel/SynthToggleRows.h"

#include "shell/Engine/AudioModuleManager.h"

namespace
{
    // Two switch rows that differ in where their state lives. One mirrors a juce::Value both ways:
    // a click writes the value, and a change of the value moves the button silently. The other
    // keeps no state and asks the engine host again after each click.
    constexpr int toggleRowHeight = 34;
    constexpr int buttonInset = 6;

    juce::Rectangle<int> buttonArea (juce::PropertyComponent& row)
    {
        // reduced() never gives a negative size.
        return row.getLookAndFeel().getPropertyComponentContentPosition (row).reduced (buttonInset);
    }
}

//==============================================================================
PowerTogglePropertyComponent::PowerTogglePropertyComponent (const juce::Value& valueToControl, const juce::String& label,
                                                            std::function<void()> callback)
    : juce::PropertyComponent (label, toggleRowHeight),
      value (valueToControl),
      onToggle (std::move (callback))
{
    addAndMakeVisible (button);
    button.setClickingTogglesState (true);
    // Set silently, since a notification would count as a click and write the value back.
    button.setToggleState (static_cast<bool> (value.getValue()), juce::dontSendNotification);
    button.onClick = [this]
    {
        // The button has already flipped when this runs, and the value is written first, so
        // `onToggle` finds the new state in place.
        value = button.getToggleState();

        if (onToggle)
            onToggle();
    };

    value.addListener (this);
}

PowerTogglePropertyComponent::~PowerTogglePropertyComponent()
{
    value.removeListener (this);
}

void PowerTogglePropertyComponent::valueChanged (juce::Value&)
{
    // A click's own write may come back here too; the button then already matches and nothing
    // changes.
    button.setToggleState (static_cast<bool> (value.getValue()), juce::dontSendNotification);
}

void PowerTogglePropertyComponent::resized()
{
    button.setBounds (buttonArea (*this));
}

//==============================================================================
HybridModePropertyComponent::HybridModePropertyComponent (AudioModuleManager& engineHost, std::function<void()> callback)
    : juce::PropertyComponent ("Hybrid Mode", toggleRowHeight),
      engine (engineHost),
      onToggle (std::move (callback))
{
    addAndMakeVisible (button);
    button.setClickingTogglesState (true);
    refresh();
    button.onClick = [this]
    {
        if (onToggle)
            onToggle();

        // The click flipped the button by itself. If the callback left the engine out of Hybrid,
        // this turns the lit button off again.
        refresh();
    };
}

void HybridModePropertyComponent::refresh()
{
    button.setToggleState (engine.getRenderMode() == AudioModuleManager::hybrid, juce::dontSendNotification);
}

void HybridModePropertyComponent::resized()
{
    button.setBounds (buttonArea (*this));
}
