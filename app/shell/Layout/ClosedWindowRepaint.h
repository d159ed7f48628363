// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Repaints the part of a window that another window of the program covered, as soon as that
    one hides or closes.

    On X11 the framework waits for the server each time it destroys a window, and what the
    server sends meanwhile (the exposure of the window beneath among it) is read then but only
    handled once more arrives on the connection. A window at rest draws nothing, so nothing
    more arrives: the closed window's picture stayed on the main window until the pointer moved
    over it. The repaint here draws the uncovered part at once, and its drawing brings the
    server's next answer, so the waiting exposure is handled too.

    The other windows are found when the keyboard focus changes (a dialog takes it when it
    opens, and gives it back when it closes) and followed until they hide or go. Message
    thread.
*/
class ClosedWindowRepaint final : private juce::FocusChangeListener,
                                  private juce::ComponentListener
{
public:
    explicit ClosedWindowRepaint (juce::Component& windowToRepaint);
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
