// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Playground.h"

/** The Playground's instrument rack: a title, an "+ Add Instrument" button without an action
    and an empty list. */
class Playground::InstrumentRack final : public juce::Component
{
public:
    static constexpr juce::uint32 backgroundArgb = 0xff181d25, borderArgb = 0xff15191e;

    InstrumentRack();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getLabel() noexcept            { return label; }
    juce::TextButton& getAddButton() noexcept   { return addButton; }
    juce::ListBox& getListBox() noexcept        { return listBox; }

private:
    juce::Label label;
    juce::TextButton addButton { "+ Add Instrument" };
    juce::ListBox listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentRack)
};
