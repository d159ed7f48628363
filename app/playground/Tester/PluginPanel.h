// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Playground.h"

/** The plug-in tester panel: a status line and an info text over "Load Plugin", "Test Audio"
    and "Loop". The page sets what the buttons do and what the texts say. */
class Playground::PluginPanel final : public juce::Component
{
public:
    static constexpr juce::uint32 backgroundArgb = 0xff181d25, borderArgb = 0xff15191e, statusArgb = 0xff9099aa;
    static constexpr juce::uint32 buttonArgb = 0xfff0a040;

    PluginPanel();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getTitleLabel() noexcept        { return titleLabel; }
    juce::Label& getStatusLabel() noexcept       { return statusLabel; }
    juce::Label& getInfoLabel() noexcept         { return infoLabel; }
    juce::TextButton& getLoadButton() noexcept   { return loadButton; }
    juce::TextButton& getTestButton() noexcept   { return testButton; }
    juce::ToggleButton& getLoopButton() noexcept { return loopButton; }

    juce::String getStatus() const { return statusLabel.getText(); }
    juce::String getInfo() const   { return infoLabel.getText(); }
    /** The status line; its tooltip holds the whole text, which a long failure reason outgrows. */
    void setStatus (const juce::String& text)
    {
        statusLabel.setText (text, juce::dontSendNotification);
        statusLabel.setTooltip (text);
    }
    void setInfo (const juce::String& text)   { infoLabel.setText (text, juce::dontSendNotification); }

private:
    juce::Label titleLabel, statusLabel, infoLabel;
    juce::TextButton loadButton { "Load Plugin" }, testButton { "Test Audio" };
    juce::ToggleButton loopButton { "Loop" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPanel)
};
