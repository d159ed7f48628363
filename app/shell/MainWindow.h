// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Layout/ClosedWindowRepaint.h"
#include "shell/ShellServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MainComponent;

/** The program's only window, its content the hub. Closing it asks the program to quit (the
    application decides whether to ask about unsaved changes first). Where one of the
    program's windows closed over it or over another of its windows, what lay beneath is
    repainted at once (ClosedWindowRepaint). Message thread.
*/
class MainWindow final : public juce::DocumentWindow
{
public:
    static constexpr int minimumWidth = 1200, minimumHeight = 720;
    static constexpr int maximumWidth = 3000, maximumHeight = 1800;
    static constexpr int initialWidth = 1500, initialHeight = 900;

    MainWindow (const juce::String& name, juce::ValueTree state, ShellServices services = {});

    /** The hub, owned as the window's content. */
    MainComponent* getMainComponent() const;

    /** Called by the close button; the running application's quit request when not set. */
    std::function<void()> onCloseRequested;

    void closeButtonPressed() override;

private:
    // The program's dialogs leave no picture of themselves behind on this window or another.
    ClosedWindowRepaint closedWindowRepaint { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
