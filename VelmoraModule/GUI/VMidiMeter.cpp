// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VMidiMeter.h"
#include "GUI/ControlImages.h"
#include "GUI/ControlTicker.h"

// Switches between two images on note events from the keyboard state. The handlers only store the
// latest on or off in atomics, and timerCallback later copies it into the shown state and repaints
// if that differs. Note number and channel are ignored, so the latest event alone decides.
VMidiMeter::VMidiMeter (juce::MidiKeyboardState& state, const juce::Image& on, const juce::Image& off,
                        bool design, std::optional<float> opacity)
    : midiState (state),
      onImage (ControlImages::withOpacity (on, opacity)),
      offImage (ControlImages::withOpacity (off, opacity)),
      inDesigner (design)
{
    midiState.addListener (this);

    // A design shows its toggle state, not the notes.
    if (! inDesigner)
        ControlTicker::get().add (*this);
}

VMidiMeter::~VMidiMeter()
{
    ControlTicker::get().remove (*this);
    // The constructor registers in design mode too, so this is unconditional; otherwise the state
    // would keep a pointer to a destroyed meter.
    midiState.removeListener (this);
}

void VMidiMeter::setDesignerToggleState (bool shouldShowOn)
{
    toggleState = shouldShowOn;
    repaint();
}

void VMidiMeter::handleNoteOn (juce::MidiKeyboardState*, int, int, float)
{
    // The value is stored before the flag is cleared, so a tick that sees the cleared flag also
    // sees this value or a newer one.
    isOn.store (true);
    noPendingUpdates.store (false);
}

void VMidiMeter::handleNoteOff (juce::MidiKeyboardState*, int, int, float)
{
    isOn.store (false);
    noPendingUpdates.store (false);
}

void VMidiMeter::timerCallback()
{
    // The flag is set again before isOn is read, so an event arriving in between is picked up on
    // the next tick.
    if (noPendingUpdates.exchange (true))
        return;

    const auto lit = isOn.load();

    // A note that starts and ends between two ticks leaves both values equal and causes no
    // repaint.
    if (down != lit)
    {
        down = lit;
        repaint();
        ControlTicker::get().keepActive();
    }
}

void VMidiMeter::paint (juce::Graphics& g)
{
    const auto& image = isLit() ? onImage : offImage;

    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat());
}
