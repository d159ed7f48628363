// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** What became of one product of an export: a platform's plug-in (or, for the quick route,
    the test data), made, skipped or failed. */
struct ExportProduct
{
    enum class Outcome { made, skipped, failed };

    juce::String platform;              ///< "Linux", "macOS", ...
    Outcome outcome = Outcome::made;
    juce::String detail;                ///< made: the file's path; otherwise why
};

/** What an export stage publishes while it runs on its worker thread: a status text, a
    progress value from 0 to 1 and a done flag. The worker writes, the status window's timer
    reads; every member is safe to use from both threads.
*/
class ExportStatus
{
public:
    void setStatusText (const juce::String& text)
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        statusText = text;
    }

    juce::String getStatusText() const
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        return statusText;
    }

    void setProgress (double value) noexcept { progress.store (value); }
    double getProgress() const noexcept      { return progress.load(); }

    void setDone (bool value) noexcept { done.store (value); }
    bool isDone() const noexcept       { return done.load(); }

    /** Back to the state before a run: no text, progress 0, not done. */
    void reset()
    {
        setStatusText ({});
        setProgress (0.0);
        setDone (false);
    }

private:
    mutable juce::SpinLock textLock;
    juce::String statusText;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> done { false };
};
