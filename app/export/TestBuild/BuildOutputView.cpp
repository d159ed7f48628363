// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TestBuild/BuildOutputView.h"

#include "export/Forms/FormWindow.h"

namespace
{
    // Shows one test build by polling it: start() launches the build and a timer, and
    // timerCallback() copies the build's phase, output and outcome into the label and the text
    // box. The button asks for a cancel while the build runs and closes the window once it has
    // ended. A cancel does not close anything itself; a later tick sees the outcome and finishes
    // up. shownVersion, showingConfiguring and reported remember what is already on screen, so a
    // tick without news leaves the texts alone.
    constexpr int outputPollMs = 100;
}

BuildOutputView::BuildOutputView (std::unique_ptr<TestPluginBuild> buildToRun)
    : build (std::move (buildToRun))
{
    jassert (build != nullptr);

    status.setText ("Building " + juce::String (TestPluginBuild::targetName) + "...", juce::dontSendNotification);
    status.setFont (juce::Font (15.0f, juce::Font::bold));
    addAndMakeVisible (status);

    // Multi-line without word wrap: long compiler lines scroll sideways instead of being broken.
    outputEditor.setMultiLine (true, false);
    outputEditor.setReadOnly (true);
    outputEditor.setScrollbarsShown (true);
    outputEditor.setCaretVisible (false);
    outputEditor.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));
    addAndMakeVisible (outputEditor);

    button.onClick = [this] { buttonClicked(); };
    addAndMakeVisible (button);

    setSize (defaultWidth, defaultHeight);
}

BuildOutputView::~BuildOutputView()
{
    stopTimer();
    build->cancel();
}

void BuildOutputView::start()
{
    build->start();
    startTimer (outputPollMs);
}

juce::String BuildOutputView::describe (TestPluginBuild::Outcome outcome, const TestPluginBuild& finished)
{
    using Outcome = TestPluginBuild::Outcome;

    switch (outcome)
    {
        case Outcome::running:       return "Building " + juce::String (TestPluginBuild::targetName) + "...";
        case Outcome::couldNotStart: return "The build could not be started.";
        case Outcome::configureFailed: return "Setting up the build failed (exit code " + juce::String (finished.getExitCode()) + ").";
        case Outcome::failed:        return "Build failed (exit code " + juce::String (finished.getExitCode()) + ").";
        case Outcome::succeeded:     return "Build finished.";
        case Outcome::timedOut:      return "Build stopped after " + finished.getTimeLimit().getDescription() + ".";
        case Outcome::cancelled:     return "Build cancelled.";
    }

    // A value that matches none of the cases gives an empty text.
    return {};
}

void BuildOutputView::timerCallback()
{
    // Keyboard focus inside this window: when an alert over it closes, the focus (and with it
    // the front) comes back here rather than to the form below.
    if (! focusTaken && isShowing())
    {
        button.grabKeyboardFocus();
        focusTaken = true;
    }

    // Written only when the phase changes. The flag starts as false, which matches the "Building"
    // text set in the constructor.
    if (build->isConfiguring() != showingConfiguring)
    {
        showingConfiguring = build->isConfiguring();
        status.setText (showingConfiguring ? juce::String ("Setting up the build (first use)...")
                                           : describe (TestPluginBuild::Outcome::running, *build),
                        juce::dontSendNotification);
    }

    // Setting the text replaces all of it and moves the view to the end, so it is done only for a
    // new version.
    if (const auto version = build->getOutputVersion(); version != shownVersion)
    {
        shownVersion = version;
        outputEditor.setText (build->getOutput(), false);
        outputEditor.moveCaretToEnd();
    }

    // Read after the output was copied, so more output may have come in between. The version then
    // differs from shownVersion, and the report waits for the next tick, which copies that output
    // first.
    const auto outcome = build->getOutcome();

    if (outcome == TestPluginBuild::Outcome::running || reported)
        return;

    // The last output arrived before the outcome was set.
    if (build->getOutputVersion() != shownVersion)
        return;

    // The flag and the timer are settled before onFinished is called, so the outcome is reported
    // once even if the callback runs a message loop.
    reported = true;
    stopTimer();
    status.setText (describe (outcome, *build), juce::dontSendNotification);
    button.setButtonText ("Close");

    // The callback may delete this view, for example by closing its window. The pointer is then
    // null and no member is touched afterwards.
    juce::Component::SafePointer<BuildOutputView> safeThis (this);

    if (onFinished)
        onFinished (outcome, *build);

    if (safeThis != nullptr && (outcome == TestPluginBuild::Outcome::cancelled
                                || outcome == TestPluginBuild::Outcome::couldNotStart))
        closeWindow();
}

void BuildOutputView::buttonClicked()
{
    if (build->isFinished())
    {
        closeWindow();
        return;
    }

    // The timer keeps running, and timerCallback() closes the window when the outcome reads
    // cancelled.
    build->cancel();
    status.setText ("Cancelling...", juce::dontSendNotification);
    button.setEnabled (false);
}

void BuildOutputView::closeWindow()
{
    FormWindow::closeHolder (*this);
}

void BuildOutputView::resized()
{
    // At the default 760 by 480 the margins leave 736 by 456, and the editor gets a height of 456
    // - 28 - 6 - 30 - 10 = 382.
    auto area = getLocalBounds().reduced (12);
    status.setBounds (area.removeFromTop (28));
    area.removeFromTop (6);
    auto buttons = area.removeFromBottom (30);
    button.setBounds (buttons.removeFromRight (90));
    area.removeFromBottom (10);
    outputEditor.setBounds (area);
}

void BuildOutputView::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
