// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** A colour row: the button "Select a color..." opens a colour selector (500 x 600, every
    option shown) in a call-out box over the row, starting at the colour the value holds.

    Opening the selector writes nothing: only a colour the user picks in it is written, as the
    colour text of colourToText ("ff3d7cb9", "0" for transparent black); every step of a drag is
    written and the undo history merges them. Closing the box without picking leaves the
    property as it was.

    The selector belongs to its call-out box. When the row goes (the inspector rebuilds) while
    the box is open, the row stops listening and closes the box, so nothing the box does later
    reaches the deleted row. Message thread only.
*/
class ColorSelectButton final : public juce::ButtonPropertyComponent,
                                private juce::ChangeListener
{
public:
    ColorSelectButton (const juce::Value& colourValue, const juce::String& label);
    ColorSelectButton (const juce::String& label, const juce::Value& colourValue)
        : ColorSelectButton (colourValue, label) {}
    ~ColorSelectButton() override;

    void buttonClicked() override;
    juce::String getButtonText() const override;

    /** The selector of the open call-out box, or null. */
    juce::ColourSelector* getOpenSelector() const noexcept { return selector.getComponent(); }
    juce::CallOutBox* getOpenCallOut() const noexcept { return callOut.getComponent(); }

    juce::Value& getValue() noexcept { return value; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void detachFromSelector();

    juce::Value value;
    juce::Component::SafePointer<juce::ColourSelector> selector;
    juce::Component::SafePointer<juce::CallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorSelectButton)
};
