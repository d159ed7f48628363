// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <utility>
#include <vector>

namespace Velmora
{
/** Keeps objects that the message thread has dropped alive for a while, because an audio block
    that started just before the drop may still be reading them (a removed preset's wrapper,
    say). Objects older than the hold time are deleted on the message thread by a timer; the
    rest go when this list is destroyed, which only happens once no engine is running.

    Message thread only.
*/
template <typename Object>
class RetiredObjects : private juce::Timer
{
public:
    /** Far longer than any audio block a host will ever run. */
    static constexpr juce::uint32 holdMilliseconds = 2000;

    RetiredObjects() = default;
    ~RetiredObjects() override { stopTimer(); }

    void retire (std::unique_ptr<Object> object)
    {
        if (object == nullptr)
            return;

        items.emplace_back (juce::Time::getMillisecondCounter(), std::move (object));

        if (! isTimerRunning())
            startTimer (500);
    }

    size_t size() const noexcept { return items.size(); }

    /** Deletes what has been held long enough at `now`; returns how many objects are still held.
        An object retired after `now` has not been held at all: times are compared by their
        signed difference, which also holds across the counter's wrap after 49 days. */
    size_t releaseExpired (juce::uint32 now = juce::Time::getMillisecondCounter())
    {
        items.erase (std::remove_if (items.begin(), items.end(),
                                     [now] (const auto& item) { return (juce::int32) (now - item.first) >= (juce::int32) holdMilliseconds; }),
                     items.end());
        return items.size();
    }

private:
    void timerCallback() override
    {
        if (releaseExpired() == 0)
            stopTimer();
    }

    std::vector<std::pair<juce::uint32, std::unique_ptr<Object>>> items;

    JUCE_DECLARE_NON_COPYABLE (RetiredObjects)
};
}
