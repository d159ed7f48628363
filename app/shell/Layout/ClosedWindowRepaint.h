// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Repaints the part of the program's windows that another window of the program covered, as
    soon as that one hides or closes: the main window, and a dialog beneath a window of its own
    (the progress window of a scan over the missing-samples dialog).

    On X11 the framework waits for the server's answer at times (each time it destroys a
    window, for one), and what the server sends meanwhile (the exposure of the window beneath
    a window that went among it) is read then but only handled once more arrives on the
    connection. A window at rest draws nothing, so nothing more arrives: the closed window's
    picture stayed on the window beneath until the pointer moved over it (a scan's progress
    window seemed to stay at 50 % long after the scan had ended). The repaint here draws the
    uncovered part of every window at once, and its drawing brings the server's next answer,
    so the waiting exposure is handled too.

    The other windows are found when the keyboard focus changes (a dialog takes it when it
    opens, and gives it back when it closes) and followed until they hide or go. Message
    thread.
*/
class ClosedWindowRepaint final : private juce::FocusChangeListener,
                                  private juce::ComponentListener
{
public:
    /** Serves the program for as long as `mainWindow` lives (which it never follows itself). */
    explicit ClosedWindowRepaint (juce::Component& mainWindow);
    ~ClosedWindowRepaint() override;

    /** Starts following the program's other windows that are shown now. */
    void followOtherWindows();

private:
    void globalFocusChanged (juce::Component*) override { followOtherWindows(); }
    void componentVisibilityChanged (juce::Component& other) override;
    void componentBeingDeleted (juce::Component& other) override;
    void uncovered (juce::Component& other);

    juce::Component& window;
    juce::Array<juce::Component::SafePointer<juce::Component>> followed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClosedWindowRepaint)
};
