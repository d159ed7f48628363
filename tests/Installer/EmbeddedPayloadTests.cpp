// SPDX-License-Identifier: GPL-3.0-or-later
// The payload this build embeds, installed by the worker into temporary roots: the installed
// desktop program starts and the installed instrument template loads in a host.
#include "Installer/InstallerTestSupport.h"
#include "Support/PluginHost.h"
#include "Worker/FileWriting.h"

#include "Support/DesktopWindows.h"
#include "Support/ShippedAssets.h"

#include <juce_graphics/juce_graphics.h>

namespace EmbeddedPayloadTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    /** One install of the embedded payload for all tests of this file. */
    struct EmbeddedInstall
    {
        // A constructor cannot hold a fatal assertion, so a failed install only shows in the
        // reporter. Each test that uses the install therefore checks installEnds or the failures
        // before it relies on the files.
        EmbeddedInstall()
            : worker (payload, roots, reporter, nullptr)
        {
            worker.performInstall (roots.defaultInstallFolder());
        }

        static EmbeddedInstall& get()
        {
            // Built at the first call, so whichever test runs first, or alone, pays for the
            // install and the later ones find it done. They share its files, so no test may change
            // or remove them.
            static EmbeddedInstall install;
            return install;
        }

        // The order of these members matters: roots is made from temp, and worker is constructed
        // from the payload, roots and reporter above it, so it comes last and is destroyed first.
        TempFolder temp;
        Installer::EmbeddedPayload payload;
        Installer::InstallRoots roots { makeRoots (temp.getFile()) };
        RecordingReporter reporter;
        Installer::InstallWorker worker;
    };
}

TEST (EmbeddedPayload, CarriesAllFourResources)
{
    const Installer::EmbeddedPayload payload;

    for (const auto id : { Installer::programPayload, Installer::instrumentPayload, Installer::effectPayload, Installer::dataPayload })
        EXPECT_TRUE (payload.find (id).isPresent()) << id;

    // An id that names no resource has to come back as not present, otherwise the loop above would
    // prove nothing.
    EXPECT_FALSE (payload.find (999).isPresent());
    // Compares sizes only, against the program in the build tree: a payload packed from a program
    // of another size fails here.
    EXPECT_EQ (payload.find (Installer::programPayload).size, (size_t) juce::File (VELMORA_APP_PATH).getSize());
}

TEST (EmbeddedPayload, InstallsEveryDeliverable)
{
    auto& install = EmbeddedInstall::get();
    ASSERT_TRUE (install.reporter.failures.isEmpty()) << install.reporter.failures.joinIntoString ("\n");
    ASSERT_EQ (install.reporter.installEnds, 1);

    const auto folder = install.roots.defaultInstallFolder();
    EXPECT_TRUE (Installer::FileWriting::isExecutable (folder.getChildFile ("Velmora")));

    // Both bundles are expected twice: in the VST3 folder, where hosts load them, and below
    // Templates in the install folder.
    for (const auto& module : { install.roots.vst3Folder.getChildFile ("Velmora.vst3/Contents/x86_64-linux/Velmora.so"),
                                install.roots.vst3Folder.getChildFile ("VelmoraFX.vst3/Contents/x86_64-linux/VelmoraFX.so"),
                                folder.getChildFile ("Templates/Velmora.vst3/Contents/x86_64-linux/Velmora.so"),
                                folder.getChildFile ("Templates/VelmoraFX.vst3/Contents/x86_64-linux/VelmoraFX.so") })
        EXPECT_TRUE (module.existsAsFile()) << module.getFullPathName();

    const auto data = install.roots.dataDirectory();
    EXPECT_TRUE (data.getChildFile ("Resources/fonts/Roboto-Regular.ttf").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("VelmoraModule/Utils/Platform.h").existsAsFile());
    EXPECT_TRUE (install.roots.manifestFile().existsAsFile());

    // The default images of the face, from the data archive, where the program looks for them.
    for (const auto& name : defaultImageNames())
    {
        // This copy has to decode as an image, as a truncated file would still exist; for the copy
        // in the data folder existence is enough.
        const auto image = install.roots.userData.getChildFile ("Velmora/Assets").getChildFile (name + ".png");
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (image).isValid()) << image.getFullPathName();
        EXPECT_TRUE (data.getChildFile ("Resources/Assets").getChildFile (name + ".png").existsAsFile()) << name;
    }
}

TEST (EmbeddedPayload, TheInstalledProgramStarts)
{
    auto& install = EmbeddedInstall::get();
    // Comes before the display check, so that a failed install fails the test even where there is
    // no display, in place of being skipped.
    ASSERT_EQ (install.reporter.installEnds, 1);

    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    // The stream flags 0 capture no output: nothing here reads it, and a full pipe could stall the
    // program.
    ASSERT_TRUE (program.start (juce::StringArray { install.roots.defaultInstallFolder().getChildFile ("Velmora").getFullPathName() }, 0));

    EXPECT_TRUE (waitForWindowNamed (program, "Velmora"));
    // A program that shows its window and then exits at once would pass the wait above, so it must
    // still be running too.
    EXPECT_TRUE (isStillRunning (program));
    program.kill();
}

TEST (EmbeddedPayload, TheInstalledInstrumentTemplateLoadsInAHost)
{
    auto& install = EmbeddedInstall::get();
    ASSERT_EQ (install.reporter.installEnds, 1);

    PluginHost host;
    juce::String error;
    auto plugin = host.load (install.roots.vst3Folder.getChildFile ("Velmora.vst3"), error);

    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_TRUE (plugin->acceptsMidi());
    // Four blocks of 512 samples each, 2048 in all.
    EXPECT_EQ (PluginHost::render (*plugin, 4).getNumSamples(), 4 * 512);
}
}
