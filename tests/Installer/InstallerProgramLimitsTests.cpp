// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/OneInstanceProgram.h"
#include "Support/ProgramStarts.h"

#include "Lock/AccountLock.h"

// After the test framework: the X headers define macros (None, Bool) that clash with it.
#include "Support/DesktopInput.h"
#include "Support/DesktopWindows.h"

namespace InstallerProgramLimitsTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    const juce::String installerName ("Velmora 2.5 Installer");

    /** Whether the status line of the installer's window (the band under the location row)
        shows text in the colour of a failure, orange-red (ff4500). */
    bool statusShowsAFailure()
    {
        bool shown = false;

        if (auto* display = XOpenDisplay (nullptr))
        {
            if (const auto window = findWindowNamed (display, DefaultRootWindow (display), installerName); window != None)
            {
                if (auto* image = XGetImage (display, window, 24, 172, 592, 50, AllPlanes, ZPixmap))
                {
                    for (int y = 0; y < 50 && ! shown; ++y)
                    {
                        for (int x = 0; x < 592 && ! shown; ++x)
                        {
                            const auto pixel = XGetPixel (image, x, y);
                            const auto red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
                            shown = red > 200 && green > 40 && green < 110 && blue < 60;
                        }
                    }

                    XDestroyImage (image);
                }
            }

            XCloseDisplay (display);
        }

        return shown;
    }

    bool waitForAFailureShown (juce::ChildProcess& program)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (30000 * sanitizerSlowdown());

        while (! statusShowsAFailure() && isStillRunning (program) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (100);

        return statusShowsAFailure();
    }
}

// Started under a file-size limit (ulimit -f 128), the installer writing its program file
// (larger than that) was ended by the system's signal in the middle of the write, leaving a
// temporary file. The install now fails in its window, the installer goes on, and nothing is
// left half written.
TEST (InstallerProgram, AnInstallPastTheFileSizeLimitFailsInItsWindowAndTheInstallerGoesOn)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // Every root inside the sandbox, so the installer cannot touch a real folder.
    const TempFolder temp;
    const auto roots = makeRoots (temp.getFile());
    const auto setRoots = [&roots] (bool set)
    {
        const std::pair<const char*, juce::File> variables[] = {
            { "VELMORA_INSTALL_PREFIX", roots.installPrefix }, { "VELMORA_VST3_DIR", roots.vst3Folder },
            { "VELMORA_COMMON_DATA_DIR", roots.commonData }, { "VELMORA_APPLICATIONS_DIR", roots.applicationMenu } };

        for (const auto& [name, folder] : variables)
            set ? ::setenv (name, folder.getFullPathName().toRawUTF8(), 1) : ::unsetenv (name);
    };
    setRoots (true);
    const juce::ScopeGuard unsetRoots { [&] { setRoots (false); } };

    const ScopedDisplayLock displayLock;
    OneInstanceProgram installer (Installer::AccountLock::installerLockFile());
    ASSERT_TRUE (installer.isReady());
    auto& program = installer.process();
    ASSERT_TRUE (program.start (underFileSizeLimit (VELMORA_INSTALLER_PATH, 128), 0));
    ASSERT_TRUE (waitForPaintedWindowNamed (installerName));
    ASSERT_FALSE (statusShowsAFailure());

    // "Install Velmora", the first of the two buttons centred below the status line.
    const auto programFile = roots.defaultInstallFolder().getChildFile (Installer::InstallNames::programFile);
    bool failed = false;

    for (int attempt = 0; attempt < 3 && ! failed && isStillRunning (program); ++attempt)
        failed = clickInto (installerName, 249, 252) && waitForAFailureShown (program);

    EXPECT_TRUE (failed) << "the install's failure is shown";
    EXPECT_TRUE (isStillRunning (program)) << "the installer was ended";
    EXPECT_FALSE (programFile.exists());
    EXPECT_EQ (roots.defaultInstallFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "no temporary is left";
    EXPECT_TRUE (installer.end());
}
}
