// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/InstallRoots.h"

#include "Utils/Platform.h"

#include <unistd.h>

namespace Velmora::Installer
{
namespace
{
    /** The folder a variable names; the fallback when it is unset, names no absolute path or
        is not UTF-8. */
    juce::File fromVariable (const char* name, const juce::File& fallback)
    {
        const auto value = Velmora::Platform::getEnvironmentText (name);
        // juce::File would resolve a relative path against the current working directory, so
        // "plugins/vst3" gives the fallback; JUCE counts "~/vst3" as absolute and expands it.
        return juce::File::isAbsolutePath (value) ? juce::File (value) : fallback;
    }

    // Only builds the path and creates nothing; the data folder and the records folder share this
    // tail below different roots.
    juce::File thornquillVelmora (const juce::File& root)
    {
        return root.getChildFile ("Thornquill").getChildFile ("Velmora");
    }
}

InstallRoots InstallRoots::fromEnvironment()
{
    using Velmora::Platform::Folder;
    using Velmora::Platform::getFolder;

    // The effective user decides, so a run through sudo counts as root; here this changes only the
    // default VST3 folder.
    const bool forAllUsers = ::geteuid() == 0;
    const auto vst3 = forAllUsers ? juce::File ("/usr/local/lib/vst3") : getFolder (Folder::commonVST3);

    InstallRoots roots;
    roots.installPrefix = fromVariable ("VELMORA_INSTALL_PREFIX", getFolder (Folder::programFiles));
    // The variable wins over the choice made for root: with VELMORA_VST3_DIR=/opt/vst3 even root
    // installs the bundles there.
    roots.vst3Folder = fromVariable ("VELMORA_VST3_DIR", vst3);
    roots.commonData = fromVariable ("VELMORA_COMMON_DATA_DIR", getFolder (Folder::commonApplicationData));
    roots.userData = getFolder (Folder::userApplicationData);
    roots.desktop = getFolder (Folder::userDesktop);
    roots.applicationMenu = fromVariable ("VELMORA_APPLICATIONS_DIR", getFolder (Folder::applicationMenu));
    roots.temporary = getFolder (Folder::temporary);
    return roots;
}

juce::Array<juce::File> InstallRoots::all() const
{
    // A root added to the struct must be added here too, or the checks before a deletion do not
    // know it.
    return { installPrefix, vst3Folder, commonData, userData, desktop, applicationMenu, temporary };
}

juce::File InstallRoots::defaultInstallFolder() const { return installPrefix.getChildFile ("Velmora"); }
// InstallRecords refuses a manifest whose bundle is not this very item, so an uninstall must see
// the same VST3 folder as the install did.
juce::File InstallRoots::instrumentBundle() const     { return vst3Folder.getChildFile (InstallNames::instrumentBundle); }
juce::File InstallRoots::effectBundle() const         { return vst3Folder.getChildFile (InstallNames::effectBundle); }
juce::File InstallRoots::dataDirectory() const        { return thornquillVelmora (userData); }
// Lies outside dataDirectory(), which is Thornquill/Velmora below the same root.
juce::File InstallRoots::assetLibrary() const         { return userData.getChildFile ("Velmora").getChildFile (InstallNames::assetsFolder); }
juce::File InstallRoots::manifestFolder() const       { return thornquillVelmora (commonData); }
juce::File InstallRoots::manifestFile() const         { return manifestFolder().getChildFile ("install_manifest.json"); }
juce::File InstallRoots::installedFilesList() const   { return manifestFolder().getChildFile ("install_files.txt"); }
juce::File InstallRoots::menuFolder() const           { return applicationMenu.getChildFile ("Velmora"); }

juce::Array<juce::File> InstallRoots::shortcutFiles() const
{
    // These also stand in when a manifest lists no shortcuts, and a manifest naming any other
    // shortcut is refused.
    return { desktop.getChildFile (InstallNames::shortcutFile),
             menuFolder().getChildFile (InstallNames::shortcutFile) };
}
}
