// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ColorSelectButton.h"

#include "designer/Properties/PropertyText.h"

#include "Parameters/ColourText.h"

// Links a colour property to a pop-up selector and back. A click drops an earlier selector, builds
// a new one and hands it to a call-out box, keeping just safe pointers to both. The selector's
// change messages return through changeListenerCallback, which stores them as text. The click and
// the destructor share detachFromSelector, so at most one selector reports to the row.
ColorSelectButton::ColorSelectButton (const juce::Value& colourValue, const juce::String& label)
    : juce::ButtonPropertyComponent (label, true),
      value (colourValue)
{
    refresh();
}

ColorSelectButton::~ColorSelectButton()
{
    detachFromSelector();
}

juce::String ColorSelectButton::getButtonText() const
{
    return "Select a color...";
}

void ColorSelectButton::detachFromSelector()
{
    // The user may have closed the box already, which deletes the selector and nulls these safe
    // pointers, hence the checks.
    if (auto* open = selector.getComponent())
        open->removeChangeListener (this);

    if (auto* box = callOut.getComponent())
        box->dismiss();

    // dismiss() merely posts a message, so the box still exists here; clearing the pointers makes
    // the getters report it closed at once.
    selector = nullptr;
    callOut = nullptr;
}

void ColorSelectButton::buttonClicked()
{
    detachFromSelector();

    using Selector = juce::ColourSelector;
    auto newSelector = std::make_unique<Selector> (Selector::showAlphaChannel | Selector::showColourAtTop
                                                       | Selector::editableColour | Selector::showSliders
                                                       | Selector::showColourspace,
                                                   4, 7);
    newSelector->setName ("Text Color");

    // Shown without notification: the property changes only when the user picks a colour.
    newSelector->setCurrentColour (ColourText::fromValue (value.getValue()), juce::dontSendNotification);
    newSelector->addChangeListener (this);
    newSelector->setColour (Selector::backgroundColourId, juce::Colours::transparentBlack);
    newSelector->setSize (500, 600);

    // Taken before the move below, which leaves newSelector null.
    selector = newSelector.get();
    // With no parent component the box sits on the desktop, so its target area must be in screen
    // coordinates.
    callOut = &juce::CallOutBox::launchAsynchronously (std::move (newSelector), getScreenBounds(), nullptr);
}

void ColorSelectButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* open = selector.getComponent();

    if (open == nullptr || source != open)
        return;

    const auto text = colourToText (open->getCurrentColour());

    if (value.toString() != text)
        value = text;
}
