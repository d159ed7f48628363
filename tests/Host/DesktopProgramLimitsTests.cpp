// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/ProgramStarts.h"
#include "Support/TestEnvironment.h"

#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define macros (None, Bool) that clash with it.
#include "Support/DesktopInput.h"
#include "Support/DesktopWindows.h"

namespace DesktopProgramLimitsTests
{
using namespace Velmora::Testing;

namespace
{
    /** Writes a project of at least `atLeastBytes` into `file` (a long licence text makes it
        so) and the settings that reopen it when the program starts. */
    bool writeProjectToReopen (const juce::File& file, size_t atLeastBytes)
    {
        auto project = createGreenDefaultAppState();
        juce::MemoryOutputStream text;

        while (text.getDataSize() < atLeastBytes)
            text << "Licence line " << (int) text.getDataSize() << ": the sounds are the licensee's to use in music.\n";

        text.writeByte (0);
        project.setProperty (IDs::eula, text.getMemoryBlock().toBase64Encoding(), nullptr);

        const auto xml = project.createXml();

        if (xml == nullptr || ! xml->writeTo (file))
            return false;

        juce::XmlElement settings (IDs::VELMORA_APP_STATE);
        settings.setAttribute (IDs::lastEditedFileName, file.getFullPathName());
        settings.setAttribute (IDs::currentLoadedFileName, file.getFullPathName());
        settings.setAttribute (IDs::existingProjectIsLoaded, true);
        return settings.writeTo (FileUtil::getVelmoraAppDataFileWindows());
    }

    /** The title of the program's painted window once it shows the project `name`, with or
        without the mark of unsaved changes; empty when it does not within thirty seconds. */
    juce::String waitForProjectWindow (const juce::String& name)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (30000 * sanitizerSlowdown());

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (auto* display = XOpenDisplay (nullptr))
            {
                juce::String shown;

                for (const auto& title : { "Velmora - " + name, "Velmora - " + name + "*" })
                    if (const auto window = findWindowNamed (display, DefaultRootWindow (display), title); window != None && isPainted (display, window))
                        shown = title;

                XCloseDisplay (display);

                if (shown.isNotEmpty())
                    return shown;
            }

            juce::Thread::sleep (100);
        }

        return {};
    }
}

// Started under a file-size limit (ulimit -f 128), the program saving a larger project was
// ended by the system's signal in the middle of the write: every unsaved edit lost and a
// 128 KiB temporary file left beside the project. The write now fails with the system's reason
// ("Save Failed"), the program goes on, the project is as it was and no temporary is left.
TEST (DesktopProgram, ASavePastTheFileSizeLimitSaysItFailedAndTheProgramGoesOn)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const TempFolder folder;
    const auto project = folder / "Big.vlmra";
    ASSERT_TRUE (writeProjectToReopen (project, 300 * 1024));
    ASSERT_GT (project.getSize(), 300 * 1024);
    juce::MemoryBlock before;
    ASSERT_TRUE (project.loadFileAsData (before));

    const ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (underFileSizeLimit (VELMORA_APP_PATH, 128), 0));
    const juce::ScopeGuard end { [&] { program.kill(); program.waitForProcessToFinish (10000); } };
    ASSERT_TRUE (waitForProjectWindow ("Big").isNotEmpty()) << "the project was not reopened";

    // Save by its key, sent again while no failure shows: a key that comes before the window
    // takes keys is lost. The window is looked up each time, since its title may gain the mark
    // of unsaved changes meanwhile.
    bool failureShown = false;

    for (int attempt = 0; attempt < 5 && ! failureShown && isStillRunning (program); ++attempt)
        failureShown = typeInto (waitForProjectWindow ("Big"), { "ctrl+s" }) && waitForWindowNamedWithin ("Save Failed", 10000);

    EXPECT_TRUE (failureShown);
    EXPECT_TRUE (isStillRunning (program)) << "the program was ended";

    juce::MemoryBlock after;
    EXPECT_TRUE (project.loadFileAsData (after));
    EXPECT_TRUE (after == before) << "the project is as it was";
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary is left";

    // The failure answered, the program takes its keys again. Return is sent again while the
    // failure shows: its window is found a moment before it takes keys.
    bool answered = false;

    for (int attempt = 0; attempt < 5 && ! answered && isStillRunning (program); ++attempt)
    {
        typeInto ("Save Failed", { "Return" });
        answered = waitForNoWindowNamed ("Save Failed");
    }

    EXPECT_TRUE (answered);
    EXPECT_TRUE (isStillRunning (program));
    // The mark of unsaved changes may come or go meanwhile: the window showing the project counts.
    EXPECT_TRUE (waitForProjectWindow ("Big").isNotEmpty()) << "the project's window is gone";
}
}
