// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/TestBuild/TestPluginBuild.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The window content of a running test build: a status line, the build's output as it
    arrives, and a button that reads "Cancel" while the build runs and "Close" afterwards.

    It owns the build and follows it with a timer. When the build ends it calls onFinished
    once; after a cancel, or when cmake could not be started, it also closes the window that
    holds it (the output of a finished build stays on screen until the user closes it).
    Closing the window during a build stops the build. Message thread only.
*/
class BuildOutputView final : public juce::Component,
                              private juce::Timer
{
public:
    static constexpr int defaultWidth = 760;
    static constexpr int defaultHeight = 480;

    explicit BuildOutputView (std::unique_ptr<TestPluginBuild> build);
    ~BuildOutputView() override;

    /** Called once when the build has ended, whatever the outcome. */
    std::function<void (TestPluginBuild::Outcome, const TestPluginBuild&)> onFinished;

    /** Starts the build and the timer that follows it. */
    void start();

    TestPluginBuild& getBuild() noexcept { return *build; }
    juce::Label& getStatusLabel() noexcept { return status; }
    juce::TextEditor& getOutputEditor() noexcept { return outputEditor; }
    juce::TextButton& getButton() noexcept { return button; }

    void resized() override;
    void paint (juce::Graphics&) override;

    /** The status line for an outcome. */
    static juce::String describe (TestPluginBuild::Outcome outcome, const TestPluginBuild& build);

private:
    void timerCallback() override;
    void buttonClicked();
    void closeWindow();

    std::unique_ptr<TestPluginBuild> build;
    juce::Label status;
    juce::TextEditor outputEditor;
    juce::TextButton button { "Cancel" };
    int shownVersion = -1;
    bool reported = false;
    bool showingConfiguring = false;
    bool focusTaken = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuildOutputView)
};
