// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/KeyboardPolling.h"

#include <type_traits>

namespace
{
    // The framework keyboard's polling rate (its constructor starts the timer at this rate).
    constexpr int pollingHz = 20;
}

KeyboardPolling::KeyboardPolling (juce::MidiKeyboardComponent& keyboardToWatch)
    : juce::ComponentMovementWatcher (&keyboardToWatch),
      keyboard (keyboardToWatch)
{
    update();
}

juce::Timer& KeyboardPolling::keyTimer() const
{
    // The timer is a private base of the framework's keyboard. A C-style cast is the one
    // conversion that reaches a private base; the assertion makes sure it converts to a base
    // (and can never become a reinterpretation should the framework's class change).
    static_assert (std::is_base_of_v<juce::Timer, juce::MidiKeyboardComponent>,
                   "the framework keyboard no longer polls from a timer of its own");
    return *(juce::Timer*) &keyboard;
}

bool KeyboardPolling::isPolling() const
{
    return keyTimer().isTimerRunning();
}

void KeyboardPolling::update()
{
    auto& timer = keyTimer();

    if (! keyboard.isShowing())
        timer.stopTimer();
    else if (! timer.isTimerRunning())
        timer.startTimerHz (pollingHz);
}
