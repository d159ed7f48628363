// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/VLog.h"

/** A text report kept in memory: the export writes its steps here ("<Export> ...") and the
    user can copy the whole report to the clipboard.

    Each line is the local time ("5 Dec 2024 14:03:07"), a space, the text and "\n". Adding,
    clearing, copying and reading are serialised, so worker threads may add lines while the
    message thread shows or copies the report. Create and destroy it on the message thread
    (it registers with VLog).
*/
class VMemoryLog final : public VLog::VLogListener
{
public:
    VMemoryLog() = default;

    void message (const juce::String& text);
    void message (const juce::String& unit, const juce::String& text);
    void clear();
    void copyToClipboard();

    /** A copy of the report, taken under the lock. */
    juce::String getBuffer() const;

    /** Warnings and errors become lines of the unit "VelmoraEngine"; lower levels are ignored. */
    void logMessage (const juce::String& text, VLog::Level level) override;

private:
    juce::String m_buffer;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (VMemoryLog)
    JUCE_DECLARE_NON_MOVEABLE (VMemoryLog)
};
