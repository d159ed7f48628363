// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VMidiMeter.h"

#include "GUI/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace VMidiMeterTests
{
namespace
{
    // Drives a note lamp without a running timer: note events go into a keyboard state,
    // timerCallback() is called by hand as the tick, and isLit() or a rendered pixel shows the
    // outcome. Lamp holds a state and a live meter, while the design-mode test builds its own.
    struct Lamp
    {
        Lamp() : meter (state, ControlTest::makeSolid (4, 4, juce::Colours::yellow),
                        ControlTest::makeSolid (4, 4, juce::Colours::darkgrey), false)
        {
            meter.setSize (10, 10);
        }

        // A 4 by 4 picture left unscaled in the corner would end at pixel 3, so sampling (5, 5)
        // also shows that it reaches the middle.
        juce::Colour shown() { return ControlTest::render (meter).getPixelAt (5, 5); }

        // Declared before the meter, so it is built first and destroyed last, outliving the meter
        // that refers to it.
        juce::MidiKeyboardState state;
        VMidiMeter meter;
    };
}

TEST (VMidiMeter, FollowsTheMostRecentNoteEventOnAnyChannel)
{
    Lamp lamp;
    EXPECT_FALSE (lamp.meter.isLit());

    lamp.state.noteOn (10, 38, 1.0f);
    EXPECT_FALSE (lamp.meter.isLit());      // shown on the next tick only
    lamp.meter.timerCallback();
    EXPECT_TRUE (lamp.meter.isLit());
    EXPECT_EQ (lamp.shown(), juce::Colours::yellow);

    // Releasing one of two held notes darkens the lamp.
    lamp.state.noteOn (1, 60, 1.0f);
    lamp.state.noteOff (1, 60, 0.0f);
    lamp.meter.timerCallback();
    EXPECT_FALSE (lamp.meter.isLit());
    EXPECT_TRUE (lamp.state.isNoteOn (10, 38));
    EXPECT_EQ (lamp.shown(), juce::Colours::darkgrey);
}

TEST (VMidiMeter, DesignModeShowsTheChosenPicture)
{
    juce::MidiKeyboardState state;
    VMidiMeter meter (state, ControlTest::makeSolid (4, 4, juce::Colours::yellow),
                      ControlTest::makeSolid (4, 4, juce::Colours::darkgrey), true);
    meter.setSize (10, 10);

    state.noteOn (1, 60, 1.0f);
    meter.timerCallback();
    EXPECT_FALSE (meter.isLit());

    meter.setDesignerToggleState (true);
    EXPECT_EQ (ControlTest::render (meter).getPixelAt (5, 5), juce::Colours::yellow);
}
}
