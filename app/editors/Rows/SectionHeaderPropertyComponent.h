// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An inert title row that separates groups of rows: an orange title on a dark brown bar. */
class SectionHeaderPropertyComponent : public juce::PropertyComponent
{
public:
    explicit SectionHeaderPropertyComponent (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void refresh() override {}

    static constexpr juce::uint32 backgroundArgb = 0xff3d2a1a;
    static constexpr juce::uint32 titleArgb = 0xffff9500;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeaderPropertyComponent)
};

/** A framework choice row over the font library's typeface names, storing the chosen name. */
std::unique_ptr<juce::ChoicePropertyComponent> createFontChoicePropertyComponent (const juce::Value& valueToControl,
                                                                                 const juce::String& name);
