// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Playground.h"

/** One lane of the Playground's arrangement: a header with the track's colour stripe, name,
    "M" and "S" toggles and a volume slider (none of them connected to sound), and the lane's
    empty timeline to its right. */
class Playground::TrackLane final : public juce::Component
{
public:
    static constexpr int headerWidth = 140;

    TrackLane (const juce::String& name, juce::Colour colour);

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::String& getTrackName() const noexcept { return name; }
    juce::Colour getTrackColour() const noexcept { return colour; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    juce::TextButton& getSoloButton() noexcept { return soloButton; }
    juce::Slider& getVolumeSlider() noexcept { return volumeSlider; }

    /** "M" and "S" as on a lane or a mixer strip: click-toggled, orange or yellow when on. */
    static void styleMuteSolo (juce::TextButton& mute, juce::TextButton& solo);

private:
    const juce::String name;
    const juce::Colour colour;
    juce::TextButton muteButton { "M" }, soloButton { "S" };
    juce::Slider volumeSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackLane)
};
