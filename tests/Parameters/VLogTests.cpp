// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/VLog.h"

#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

namespace VLogTests
{
namespace
{
    // Constructing a listener registers it and destroying it takes it off again, as the listener
    // counts below show, so a test decides by scope how long the log has a user.
    struct RecordingListener : VLog::VLogListener
    {
        void logMessage (const juce::String& message, VLog::Level) override { heard.add (message); }
        juce::StringArray heard;
    };
}

TEST (VLog, DailyFileNameHasTheMonthAbbreviationAndTheDayWithoutLeadingZero)
{
    const auto name = VLog::getDefaultCurrentLogFileName();
    const auto now = juce::Time::getCurrentTime();

    // regex_match must cover the whole name, so "5.md" after the month passes while "05.md" fails.
    EXPECT_TRUE (std::regex_match (name.toStdString(), std::regex ("velmoraLog(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[1-9][0-9]?\\.md")))
        << name;
    // The pattern accepts any day from 1 to 99, so the day itself is compared here: on the 5th the
    // name must end in "5.md".
    EXPECT_TRUE (name.endsWith (juce::String (now.getDayOfMonth()) + ".md")) << name;
}

TEST (VLog, FirstListenerCreatesTheLogFolderAndTodaysEmptyFile)
{
    RecordingListener listener;
    const auto& log = VLog::GetInstance();

    EXPECT_EQ (log.getLogDirectory().getFileName(), "Log");
    EXPECT_EQ (log.getLogDirectory().getParentDirectory().getFileName(), "Thornquill");
    EXPECT_TRUE (log.getLogDirectory().isDirectory());
    EXPECT_EQ (log.getCurrentLogFile().getParentDirectory(), log.getLogDirectory());
    EXPECT_EQ (log.getCurrentLogFileName(), log.getCurrentLogFile().getFileName());
    EXPECT_TRUE (log.getCurrentLogFile().existsAsFile());
}

TEST (VLog, ListenersRegisterAndLeaveAndLogRecordsNothing)
{
    // The checks are relative to this count, so listeners that already exist in the test process
    // do not disturb them.
    const auto before = VLog::GetInstance().getNumListeners();

    {
        RecordingListener first, second;
        EXPECT_EQ (VLog::GetInstance().getNumListeners(), before + 2);

        const auto file = VLog::GetInstance().getCurrentLogFile();
        const auto sizeBefore = file.getSize();

        for (auto level : { VLog::Level::Debug, VLog::Level::Status, VLog::Level::Warning, VLog::Level::Error })
            VLog::log ("disk full", level);

        // The call without a level must end the same way as the four explicit ones.
        VLog::log ("default level");

        EXPECT_TRUE (first.heard.isEmpty());
        EXPECT_TRUE (second.heard.isEmpty());
        EXPECT_EQ (file.getSize(), sizeBefore);
        // An unchanged size alone would also hold for a file that was written earlier; zero shows
        // that nothing has been.
        EXPECT_EQ (sizeBefore, 0);
    }

    EXPECT_EQ (VLog::GetInstance().getNumListeners(), before);
}

TEST (VLog, TheLogFollowsTheApplicationDataFolderEvenAfterAnEarlierFolderIsGone)
{
    // Declared outside the block because it is compared after the folder is gone.
    juce::File earlier;

    {
        // An earlier user set the log up in an application-data folder that is gone since.
        WrapperTests::ScopedFolder appData { Velmora::Platform::Folder::userApplicationData };
        // Declared after appData and so destroyed before it: the listener leaves while the folder
        // still exists.
        RecordingListener listener;
        earlier = VLog::GetInstance().getLogDirectory();
        EXPECT_TRUE (earlier.isAChildOf (appData.getFile())) << earlier.getFullPathName();
    }

    // If the earlier folder were still there, the checks below would prove nothing, so the test
    // stops.
    ASSERT_FALSE (earlier.exists());

    RecordingListener listener;
    const auto& log = VLog::GetInstance();
    // Worked out after the override has ended, so it names the folder that is in force now.
    const auto expected = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                              .getChildFile ("Thornquill").getChildFile ("Log");

    EXPECT_EQ (log.getLogDirectory(), expected);
    EXPECT_TRUE (log.getCurrentLogFile().existsAsFile());
}

TEST (VLog, ThreadsThatUseTheLogFirstAtOnceSetItUpOnce)
{
    // A fresh folder makes the next use a first one again; every thread must find it set up.
    WrapperTests::ScopedFolder appData { Velmora::Platform::Folder::userApplicationData };
    // Sized up front and not resized later, because each thread holds a reference to its own
    // element.
    std::vector<juce::File> seen (8);
    std::vector<std::thread> threads;

    for (auto& file : seen)
        threads.emplace_back ([&file] { file = VLog::GetInstance().getCurrentLogFile(); });

    // Joining comes before the results are read; it also keeps the std::thread destructors from
    // ending the program.
    for (auto& thread : threads)
        thread.join();

    for (const auto& file : seen)
    {
        EXPECT_TRUE (file.isAChildOf (appData.getFile())) << file.getFullPathName();
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    }
}
}
