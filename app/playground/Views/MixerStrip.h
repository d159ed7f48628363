// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Playground.h"

/** One channel strip of the Playground's mixer: colour bar, pan knob, "M" and "S", a volume
    fader in dB and the name; none of them is connected to sound. */
class Playground::MixerStrip final : public juce::Component
{
public:
    MixerStrip (const juce::String& name, juce::Colour colour);

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::String& getStripName() const noexcept { return name; }
    juce::Colour getStripColour() const noexcept { return colour; }
    juce::Slider& getVolumeFader() noexcept { return volumeFader; }
    juce::Slider& getPanKnob() noexcept { return panKnob; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    juce::TextButton& getSoloButton() noexcept { return soloButton; }

private:
    const juce::String name;
    const juce::Colour colour;
    juce::Slider volumeFader, panKnob;
    juce::TextButton muteButton { "M" }, soloButton { "S" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerStrip)
};
