// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Managers/ColourCallOut.h"

// Shows one colour picker at a time in a call-out box and ties it to a listener. Opening first
// closes the previous picker, and closing detaches the listener before dismissing the box, so late
// messages have nobody to reach.
ColourCallOut::~ColourCallOut()
{
    close();
}

void ColourCallOut::open (const juce::String& name, juce::Colour colour, juce::ChangeListener& changeListener,
                          juce::Component& pointAt)
{
    close();

    constexpr int flags = juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop
                        | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace;

    auto picker = std::make_unique<juce::ColourSelector> (flags, 4, 7);
    picker->setName (name);
    picker->setCurrentColour (colour, juce::dontSendNotification);
    picker->setColour (juce::ColourSelector::backgroundColourId, juce::Colour (0xff1a1a1a));
    picker->setSize (400, 500);
    picker->addChangeListener (&changeListener);

    // Taken before the move below empties `picker`.
    selector = picker.get();
    listener = &changeListener;
    // With no parent component the box sits on the desktop, hence the screen coordinates.
    box = &juce::CallOutBox::launchAsynchronously (std::move (picker), pointAt.getScreenBounds(), nullptr);
}

void ColourCallOut::close()
{
    if (auto* open = selector.getComponent(); open != nullptr && listener != nullptr)
        open->removeChangeListener (listener);

    if (auto* openBox = box.getComponent())
        openBox->dismiss();

    // Cleared so that a second `close` does nothing.
    selector = nullptr;
    box = nullptr;
    listener = nullptr;
}
