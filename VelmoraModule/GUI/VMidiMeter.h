// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <optional>

/** A note-activity lamp of two images: lit while the most recent note event of its keyboard
    state, on any channel, was a note-on (so releasing one of two held notes darkens it).

    The keyboard state's callbacks may come from the audio thread: they only store two atomics,
    and the 60 Hz timer alone updates the shown state and repaints. In design mode the lamp
    shows the picture chosen by setDesignerToggleState. The keyboard state must outlive it.
*/
class VMidiMeter : public juce::Component,
                   public juce::Timer,
                   public juce::MidiKeyboardState::Listener
{
public:
    VMidiMeter (juce::MidiKeyboardState& state, const juce::Image& onImage, const juce::Image& offImage,
                bool inDesigner, std::optional<float> opacity = std::nullopt);
    ~VMidiMeter() override;

    /** Design mode only: which picture to show. */
    void setDesignerToggleState (bool shouldShowOn);

    /** The state shown now. */
    bool isLit() const noexcept { return inDesigner ? toggleState : down; }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

private:
    juce::MidiKeyboardState& midiState;
    juce::Image onImage;
    juce::Image offImage;
    bool down = false;
    std::atomic<bool> isOn { false };
    std::atomic<bool> noPendingUpdates { true };
    bool inDesigner;
    bool toggleState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMidiMeter)
};
