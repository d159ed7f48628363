// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace Velmora::Testing
{
    /** Delivers messages until `done` holds or `limitMs` passes; returns `done()`. */
    inline bool pumpMessagesUntil (const std::function<bool()>& done, int limitMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        while (! done() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        return done();
    }
}
