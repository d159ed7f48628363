// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Playground.h"
#include "playground/Views/MixerStrip.h"

/** The Playground's mixer: a strip per track from the left and the master strip at the right. */
class Playground::MixerPanel final : public juce::Component
{
public:
    static constexpr int stripWidth = 70, masterWidth = 80;

    MixerPanel();

    /** Appends a strip, visible, and lays the panel out again. */
    void addStrip (const juce::String& name, juce::Colour colour);

    const juce::OwnedArray<MixerStrip>& getStrips() const noexcept { return strips; }
    MixerStrip& getMasterStrip() noexcept { return *master; }
    juce::Label& getLabel() noexcept { return label; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label label;
    juce::OwnedArray<MixerStrip> strips;
    std::unique_ptr<MixerStrip> master;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerPanel)
};
