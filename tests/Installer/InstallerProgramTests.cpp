// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/DesktopWindows.h"
#include "Support/InvalidUtf8.h"

#include "Utils/Platform.h"

#include <cstdlib>

namespace InstallerProgramTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

TEST (InstallerProgram, RootsFollowThePlatformFoldersAndTheirVariables)
{
    using Velmora::Platform::Folder;
    using Velmora::Platform::getFolder;

    const std::vector<std::pair<const char*, juce::File Installer::InstallRoots::*>> variables {
        { "VELMORA_INSTALL_PREFIX", &Installer::InstallRoots::installPrefix },
        { "VELMORA_VST3_DIR", &Installer::InstallRoots::vst3Folder },
        { "VELMORA_COMMON_DATA_DIR", &Installer::InstallRoots::commonData },
        { "VELMORA_APPLICATIONS_DIR", &Installer::InstallRoots::applicationMenu },
    };

    const auto defaults = Installer::InstallRoots::fromEnvironment();
    EXPECT_EQ (defaults.installPrefix, getFolder (Folder::programFiles));
    EXPECT_EQ (defaults.commonData, getFolder (Folder::commonApplicationData));
    EXPECT_EQ (defaults.userData, getFolder (Folder::userApplicationData));
    EXPECT_EQ (defaults.applicationMenu, getSandboxHome().getChildFile (".local/share/applications"));
    EXPECT_EQ (defaults.manifestFile(), getFolder (Folder::commonApplicationData).getChildFile ("Thornquill/Velmora/install_manifest.json"));

    for (const auto& [name, member] : variables)
    {
        const auto folder = getSandboxHome().getChildFile ("moved").getChildFile (name);
        ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
        EXPECT_EQ (Installer::InstallRoots::fromEnvironment().*member, folder) << name;

        ::setenv (name, "relative/path", 1);
        EXPECT_EQ (Installer::InstallRoots::fromEnvironment().*member, defaults.*member) << name << ": only absolute paths count";

        for (const auto& form : invalidUtf8Forms())
        {
            ::setenv (name, (folder.getFullPathName().toStdString() + form.bytes).c_str(), 1);
            EXPECT_EQ (Installer::InstallRoots::fromEnvironment().*member, defaults.*member) << name << ": " << form.label;
        }

        ::unsetenv (name);
    }
}

TEST (InstallerProgram, StartsAndOffersToInstall)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // Every root inside the sandbox, so the program cannot touch a real folder.
    TempFolder temp;
    const auto roots = makeRoots (temp.getFile());
    ::setenv ("VELMORA_INSTALL_PREFIX", roots.installPrefix.getFullPathName().toRawUTF8(), 1);
    ::setenv ("VELMORA_VST3_DIR", roots.vst3Folder.getFullPathName().toRawUTF8(), 1);
    ::setenv ("VELMORA_COMMON_DATA_DIR", roots.commonData.getFullPathName().toRawUTF8(), 1);
    ::setenv ("VELMORA_APPLICATIONS_DIR", roots.applicationMenu.getFullPathName().toRawUTF8(), 1);

    const ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { VELMORA_INSTALLER_PATH }, 0));

    EXPECT_TRUE (waitForWindowNamed (program, "Velmora 2.5 Installer"));
    EXPECT_TRUE (isStillRunning (program));

    // The window may map before its content has looked for the manifest.
    for (int i = 0; i < 50 && ! roots.manifestFolder().isDirectory(); ++i)
        juce::Thread::sleep (100);

    EXPECT_TRUE (roots.manifestFolder().isDirectory()) << "the manifest is looked for where the variable says";
    EXPECT_FALSE (roots.defaultInstallFolder().exists()) << "nothing is installed before the user asks";

    program.kill();

    for (const auto* name : { "VELMORA_INSTALL_PREFIX", "VELMORA_VST3_DIR", "VELMORA_COMMON_DATA_DIR", "VELMORA_APPLICATIONS_DIR" })
        ::unsetenv (name);
}
}
