// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioModuleManager;

/** The switch rows of the synth editor panel: 34 px high, one toggle button (no text) filling
    the row's content area less 6 px on every side. Message thread. */

/** An on/off property: a click stores the button's new state as a bool through the value
    (an undoable tree change when the value was made with the undo history), then runs
    `onToggle`; changes of the value made elsewhere move the button. */
class PowerTogglePropertyComponent : public juce::PropertyComponent,
                                     private juce::Value::Listener
{
public:
    PowerTogglePropertyComponent (const juce::Value& value, const juce::String& label, std::function<void()> onToggle);
    ~PowerTogglePropertyComponent() override;

    void refresh() override {}
    void resized() override;

    juce::ToggleButton& getButton() noexcept { return button; }

private:
    void valueChanged (juce::Value&) override;

    juce::Value value;
    juce::ToggleButton button;
    std::function<void()> onToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerTogglePropertyComponent)
};

/** "Hybrid Mode": lit while the engine host renders in Hybrid. A click runs `onToggle` (which
    switches the engine) and then shows the engine's new mode. It stores nothing in the
    project. */
class HybridModePropertyComponent : public juce::PropertyComponent
{
public:
    HybridModePropertyComponent (AudioModuleManager& engine, std::function<void()> onToggle);

    void refresh() override;
    void resized() override;

    juce::ToggleButton& getButton() noexcept { return button; }

private:
    AudioModuleManager& engine;
    juce::ToggleButton button;
    std::function<void()> onToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HybridModePropertyComponent)
};
