// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

/** The logging facade called at the system's log points.

    It owns the daily log file Thornquill/Log/velmoraLog<Mon><day>.md under the user's
    application data, which is created (empty) the first time the instance is used, and a
    register of listeners. `log` itself records nothing in any deliverable: the file stays
    empty and listeners hear nothing from it; the export writes its report straight into a
    VMemoryLog.

    The log folder follows the application-data folder: when that has moved since the instance
    was set up (a redirected folder), the next `GetInstance` sets the log up there. Setting up
    is serialised, so two threads that use the log first at the same time make it once.

    Listeners are registered and removed on the message thread; `log` may be called anywhere
    except the audio thread.
*/
class VLog final
{
public:
    enum class Level { Debug = 0, Status = 1, Warning = 2, Error = 3 };

    /** Registers itself with the log on construction and leaves it on destruction. */
    class VLogListener
    {
    public:
        VLogListener();
        virtual ~VLogListener();
        virtual void logMessage (const juce::String& message, Level level) = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE (VLogListener)
    };

    /** The instance, initialised (folder and today's file made) on first use and whenever the
        application-data folder has moved since. */
    static VLog& GetInstance();

    /** Records nothing (see the class comment). */
    static void log (const juce::String& message, Level level = Level::Debug, bool printToConsole = true);

    /** "velmoraLog" + English month abbreviation + day without leading zero + ".md", for the
        local date now (velmoraLogDec5.md). */
    static juce::String getDefaultCurrentLogFileName();

    juce::String getCurrentLogFileName() const;
    juce::File getLogDirectory() const;
    juce::File getCurrentLogFile() const;
    size_t getNumListeners() const noexcept    { return listeners.size(); }

private:
    VLog() = default;
    void initialiseIfNeeded();

    mutable std::mutex setUpLock; // guards the four fields below
    juce::String currentLogFileName { "none" };
    juce::File logDirectory;
    juce::File currentLogFile;
    bool initialized = false;
    std::vector<VLogListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (VLog)
    JUCE_DECLARE_NON_MOVEABLE (VLog)
};
