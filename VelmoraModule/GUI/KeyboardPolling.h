// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** Pauses the key polling of an on-screen keyboard while it is not on screen.

    The framework's keyboard (MidiKeyboardComponent) follows its keyboard state, which any
    thread may change, by polling it twenty times a second from a timer of its own, whether
    anybody sees the keyboard or not. This watcher stops that timer while the keyboard (or one
    of its parents) is hidden or off the desktop and starts it again when the keyboard shows;
    notes that changed meanwhile are drawn at the first tick after.

    Made by the keyboard it watches, which it must not outlive. Message thread.
*/
class KeyboardPolling final : private juce::ComponentMovementWatcher
{
public:
    explicit KeyboardPolling (juce::MidiKeyboardComponent& keyboardToWatch);

    /** Whether the keyboard's own timer is polling its state now. */
    bool isPolling() const;

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override        { update(); }
    void componentVisibilityChanged() override  { update(); }
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void update();
    juce::Timer& keyTimer() const;

    juce::MidiKeyboardComponent& keyboard;
};
