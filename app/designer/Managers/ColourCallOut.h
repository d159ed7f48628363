// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

/** The colour picker of the tab and container managers: a colour selector (alpha, preview at
    the top, sliders, colour space; no colour text) 400 x 500 on ff1a1a1a, in a call-out box that
    owns it and points at the clicked button.

    The owner (a manager) listens to the selector and must call close() before it goes, so no
    change message reaches a deleted listener. Message thread only.
*/
class ColourCallOut
{
public:
    ColourCallOut() = default;
    ~ColourCallOut();

    /** Closes a picker still open, then opens one named `name` at `colour`. The colour is set
        without a change message: only the user's own picks reach the listener. */
    void open (const juce::String& name, juce::Colour colour, juce::ChangeListener& listener,
               juce::Component& pointAt);

    /** Stops `listener` hearing the open picker (if any) and dismisses it. */
    void close();

    /** The open picker's selector; null when none is open. */
    juce::ColourSelector* getSelector() const noexcept { return selector.getComponent(); }

private:
    juce::Component::SafePointer<juce::ColourSelector> selector;
    juce::Component::SafePointer<juce::CallOutBox> box;
    juce::ChangeListener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ColourCallOut)
};
