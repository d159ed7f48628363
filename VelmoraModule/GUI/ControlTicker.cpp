// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/ControlTicker.h"

#include <algorithm>

ControlTicker& ControlTicker::get()
{
    static ControlTicker ticker;
    return ticker;
}

ControlTicker::~ControlTicker()
{
    stopTimer();
}

void ControlTicker::add (juce::Timer& poller)
{
    // Adding a control twice keeps one entry, so it is still polled once per tick, but the ticker
    // wakes either way.
    if (std::find (pollers.begin(), pollers.end(), &poller) == pollers.end())
        pollers.push_back (&poller);

    keepActive();
}

void ControlTicker::remove (juce::Timer& poller)
{
    // Cleared in place while a tick runs, so the tick's walk stays valid.
    if (const auto it = std::find (pollers.begin(), pollers.end(), &poller); it != pollers.end())
        *it = nullptr;

    // During a tick the cleared slot stays, and `timerCallback` sweeps it out after its loop.
    if (! ticking)
        pollers.erase (std::remove (pollers.begin(), pollers.end(), nullptr), pollers.end());

    if (std::none_of (pollers.begin(), pollers.end(), [] (auto* p) { return p != nullptr; }))
        stopTimer();
}

void ControlTicker::keepActive()
{
    quietTicks = 0;

    if (! pollers.empty())
        setRate (activeHz);
}

void ControlTicker::setRate (int hz)
{
    // `startTimer` restarts the countdown, so calling it on every `keepActive` could keep putting
    // off the next tick. The intervals are whole milliseconds: 1000 / 60 gives 16, 1000 / 10 gives
    // 100.
    if (! isTimerRunning() || getTimerInterval() != 1000 / hz)
        startTimer (1000 / hz);
}

void ControlTicker::timerCallback()
{
    ticking = true;

    // By index: a callback may register another control (appended, ticked from the next time).
    for (size_t i = 0, n = pollers.size(); i < n; ++i)
        if (auto* poller = pollers[i])
            poller->timerCallback();

    ticking = false;
    pollers.erase (std::remove (pollers.begin(), pollers.end(), nullptr), pollers.end());

    if (pollers.empty())
    {
        stopTimer();
        return;
    }

    // A `keepActive` during the loop has reset the count, which then becomes 1 here. Sixty quiet
    // ticks of 16 ms take about 0.96 s.
    if (++quietTicks >= activeHz)
        setRate (restingHz);
}
