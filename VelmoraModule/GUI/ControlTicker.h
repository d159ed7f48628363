// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <vector>

/** One timer for all the polling controls of the faces in this module (meters, note lamps,
    drum pads, keyboards, a face's analysers): each tick calls every control's timer callback
    in one go, so they wake the message thread together instead of each on its own phase.

    It ticks at `activeHz` while anything moved in the last second (a control says so through
    `keepActive`, whenever its poll found something to draw) and at `restingHz` otherwise: a
    face at rest wakes ten times a second, and the first movement after a rest shows within a
    tenth of a second.

    A control registers a timer whose callback polls (its own `timerCallback`) and leaves its
    own timer stopped; it removes it before it goes. Message thread only. One per module
    (`get`); it stops whenever no control is registered, so it outlives the framework's timer
    thread harmlessly.
*/
class ControlTicker final : private juce::Timer
{
public:
    static constexpr int activeHz = 60;
    static constexpr int restingHz = 10;

    static ControlTicker& get();

    ControlTicker() = default;
    ~ControlTicker() override;

    void add (juce::Timer& poller);
    void remove (juce::Timer& poller);

    /** Something moved: tick at the active rate for at least another second. */
    void keepActive();

    /** Ticks per second right now (0 while nothing is registered). */
    int getRate() const noexcept { return isTimerRunning() ? 1000 / getTimerInterval() : 0; }

private:
    void timerCallback() override;
    void setRate (int hz);

    std::vector<juce::Timer*> pollers;
    int quietTicks = 0;
    bool ticking = false;

    JUCE_DECLARE_NON_COPYABLE (ControlTicker)
};
