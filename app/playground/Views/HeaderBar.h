// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Playground.h"

/** The Playground's top band: the title (the chosen project's name once one is chosen) and
    three toolbar buttons without an action. */
class Playground::HeaderBar final : public juce::Component
{
public:
    static constexpr juce::uint32 backgroundArgb = 0xff181d25, lineArgb = 0xff15191e, iconArgb = 0xff9099aa;

    HeaderBar();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::OwnedArray<juce::DrawableButton>& getToolbarButtons() noexcept { return toolbarButtons; }

private:
    juce::Label titleLabel;
    juce::OwnedArray<juce::DrawableButton> toolbarButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
