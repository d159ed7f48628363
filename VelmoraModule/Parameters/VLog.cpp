// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/VLog.h"

#include "Parameters/FileUtil.h"
#include "Utils/FileReplacement.h"

#include <algorithm>

// Sets up one shared log on demand and hands out copies of its folder, file and file name. Each
// GetInstance call repeats the set-up check, so a moved data folder is noticed at the next access,
// while the getters return what the last set-up stored. Listeners enter and leave that same
// instance's register by address.
VLog& VLog::GetInstance()
{
    static VLog instance;
    instance.initialiseIfNeeded();
    return instance;
}

void VLog::initialiseIfNeeded()
{
    const std::scoped_lock lock (setUpLock);
    const auto folder = FileUtil::getVelmoraAppDataFileWindows().getSiblingFile ("Log");

    if (initialized && folder == logDirectory)
        return;

    // Failures leave the log initialised all the same: logging must never stop its caller.
    logDirectory = folder;

    if (! logDirectory.isDirectory())
        logDirectory.createDirectory();

    // The name is chosen only during set-up, so an instance that runs past midnight keeps its file
    // until the folder moves.
    currentLogFileName = getDefaultCurrentLogFileName();
    currentLogFile = logDirectory.getChildFile (currentLogFileName);

    // A file already there under this name keeps its content.
    if (! currentLogFile.exists())
        Velmora::FileReplacement::makeEmptyFile (currentLogFile);

    initialized = true;
}

juce::String VLog::getCurrentLogFileName() const
{
    const std::scoped_lock lock (setUpLock);
    return currentLogFileName;
}

juce::File VLog::getLogDirectory() const
{
    const std::scoped_lock lock (setUpLock);
    return logDirectory;
}

juce::File VLog::getCurrentLogFile() const
{
    const std::scoped_lock lock (setUpLock);
    return currentLogFile;
}

void VLog::log (const juce::String& message, Level level, bool printToConsole)
{
    juce::ignoreUnused (message, level, printToConsole);
}

juce::String VLog::getDefaultCurrentLogFileName()
{
    // English whatever the locale or the framework's translations.
    static constexpr const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // getMonth counts from 0, so December gives 11 and picks "Dec".
    const auto now = juce::Time::getCurrentTime();
    return "velmoraLog" + juce::String (months[now.getMonth()]) + juce::String (now.getDayOfMonth()) + ".md";
}

VLog::VLogListener::VLogListener()
{
    GetInstance().listeners.push_back (this);
}

VLog::VLogListener::~VLogListener()
{
    auto& registered = GetInstance().listeners;

    // The register holds plain pointers it does not own, so the entry must go before the
    // listener's memory does.
    if (const auto it = std::find (registered.begin(), registered.end(), this); it != registered.end())
        registered.erase (it);
}
