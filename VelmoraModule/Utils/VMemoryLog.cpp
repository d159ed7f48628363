// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/VMemoryLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Whichever way a line comes in, it ends in the one-argument message, which stamps it with the
// time and appends it to a single growing string; clearing, copying and reading take the same
// lock.
void VMemoryLog::message (const juce::String& text)
{
    // Built before the lock is taken, so other threads wait only for the append; two lines may
    // therefore land in another order than their times.
    const auto line = juce::Time::getCurrentTime().toString (true, true, true, true) + " " + text + "\n";

    const juce::ScopedLock scope (lock);
    m_buffer += line;
}

void VMemoryLog::message (const juce::String& unit, const juce::String& text)
{
    message ("<" + unit + "> " + text);
}

void VMemoryLog::clear()
{
    const juce::ScopedLock scope (lock);
    m_buffer.clear();
}

void VMemoryLog::copyToClipboard()
{
    const juce::ScopedLock scope (lock);
    juce::SystemClipboard::copyTextToClipboard (m_buffer);
}

juce::String VMemoryLog::getBuffer() const
{
    const juce::ScopedLock scope (lock);
    return m_buffer;
}

void VMemoryLog::logMessage (const juce::String& text, VLog::Level level)
{
    if (level == VLog::Level::Warning || level == VLog::Level::Error)
        message ("VelmoraEngine", text);
}
