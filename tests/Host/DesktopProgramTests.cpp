// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/ForeignNames.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"

#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define macros (None, Bool) that clash with it.
#include "Support/DesktopWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>

namespace DesktopProgramTests
{
TEST (DesktopProgram, StartsAndShowsItsWindow)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::ScopedDisplayLock displayLock;
    const auto startupLog = Velmora::TraceFile::locate ("Velmora_startup.log");
    const auto logSizeBefore = startupLog.getSize();
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::String (VELMORA_APP_PATH), 0));

    EXPECT_TRUE (Velmora::Testing::waitForWindowNamed (program, "Velmora"));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program));

    // The application's own steps around the window's, in order (the window may show before
    // the last of them is written).
    juce::String text;

    for (int i = 0; i < 100 && ! text.contains ("MainWindow ctor done") && Velmora::Testing::isStillRunning (program); ++i)
    {
        juce::Thread::sleep (100);
        juce::FileInputStream log (startupLog);

        if (log.openedOk() && log.setPosition (logSizeBefore))
            text = log.readEntireStreamAsString();
    }

    int from = 0;

    for (const auto* step : { "Main::initialise begin", "FontLibrary::addRef done", "createGreenDefaultAppState done",
                              "MainWindow ctor begin", "MainComponent::MainComponent end", "MainWindow ctor done" })
    {
        const auto at = text.indexOf (from, juce::String (" ") + step + "\r\n");
        EXPECT_GE (at, 0) << "missing or out of order: " << step << "\n" << text;
        from = juce::jmax (from, at + 1);
    }

    program.kill();
    XCloseDisplay (display);
}

// Names that are not valid UTF-8 (Latin-1, overlong forms) in the folders the program lists as
// it starts: the projects folder, the sample library and the user's font folders. Any one of
// them used to stop the program at start (a string written past its block).
TEST (DesktopProgram, StartsWithNamesThatAreNotUtf8InTheUsersFolders)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const auto home = Velmora::Testing::getSandboxHome();
    const auto samples = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                             .getChildFile ("Velmora/GuiAssets/Samples");
    const juce::File folders[] = { home.getChildFile ("Documents/VelmoraProjects"), samples, home.getChildFile (".fonts"),
                                   home.getChildFile (".local/share/fonts") };

    for (const auto& folder : folders)
    {
        ASSERT_TRUE (folder.isAChildOf (home)) << folder.getFullPathName();
        ASSERT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();

        for (const auto& foreign : Velmora::Testing::namesThatAreNotUtf8())
        {
            ASSERT_TRUE (Velmora::Testing::makeRawFile (folder, foreign.bytes + ".vlmra", "<VELMORA_STATE/>")) << foreign.label;
            ASSERT_TRUE (Velmora::Testing::makeRawFile (folder, foreign.bytes + ".ttf")) << foreign.label;
            ASSERT_TRUE (Velmora::Testing::makeRawFolder (folder, foreign.bytes)) << foreign.label;
        }
    }

    const Velmora::Testing::ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::String (VELMORA_APP_PATH), 0));

    EXPECT_TRUE (Velmora::Testing::waitForWindowNamed (program, "Velmora"));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program)) << program.readAllProcessOutput();

    program.kill();
    XCloseDisplay (display);

    for (const auto& folder : folders)
        EXPECT_TRUE (Velmora::Platform::deleteRecursively (folder));
}

TEST (DesktopProgram, StartsWithArgumentsThatAreNotUtf8)
{
    // The framework makes a string of every word of the command line before the program
    // runs; words from another system (a Latin-1 file name) never reach it. A juce::String
    // cannot carry such bytes to the program (it would re-encode them), so a shell writes each
    // word from octal escapes and then becomes the program.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    juce::String script ("exec \"$0\"");

    for (const auto& form : Velmora::Testing::invalidUtf8Forms())
    {
        script << " \"$(printf '";

        for (const auto byte : form.bytes)
            script << "\\" << juce::String::formatted ("%03o", (unsigned) (unsigned char) byte);

        script << "')\"";
    }

    const Velmora::Testing::ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { "/bin/sh", "-c", script, VELMORA_APP_PATH }, 0));
    EXPECT_TRUE (Velmora::Testing::waitForWindowNamed (program, "Velmora"));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program));

    program.kill();
    XCloseDisplay (display);
}

}
