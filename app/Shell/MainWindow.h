// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's only window. Closing it asks the application to quit. */
class MainWindow : public juce::DocumentWindow
{
public:
    static constexpr int minimumWidth = 1200, minimumHeight = 720;
    static constexpr int maximumWidth = 3000, maximumHeight = 1800;
    static constexpr int initialWidth = 1500, initialHeight = 900;

    explicit MainWindow (const juce::String& title);

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
