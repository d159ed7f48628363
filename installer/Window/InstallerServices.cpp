// SPDX-License-Identifier: GPL-3.0-or-later
#include "Window/InstallerServices.h"

#include "GUI/FileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::Installer
{
// Fills the service table with the real implementations, each a small function around a JUCE call,
// so the window never touches the machine directly.
InstallerServices InstallerServices::forThisMachine()
{
    InstallerServices services;
    services.roots = InstallRoots::fromEnvironment();
    services.payload = std::make_shared<EmbeddedPayload>();
    services.canWriteTo = [] (const juce::File& location) { return location != juce::File() && location.hasWriteAccess(); };

    services.launch = [] (const juce::File& program)
    {
        juce::ChildProcess process;
        // Passed as an array, a path with spaces needs no quoting. Flags 0 capture no output, and
        // the program keeps running when the ChildProcess object is destroyed.
        process.start (juce::StringArray { program.getFullPathName() }, 0);
    };

    services.quit = [] { juce::JUCEApplicationBase::quit(); };

    services.chooseFolder = [] (const juce::File& start, std::function<void (const juce::File&)> chosen)
    {
        // One chooser at a time; it lives until the next one replaces it.
        static std::unique_ptr<Velmora::FileChooser> chooser;
        // launchAsync returns at once, so the chooser has to outlive this call; `chosen` is copied
        // into the callback for the same reason.
        chooser = std::make_unique<Velmora::FileChooser> ("Choose Install Location", start);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [chosen] (const Velmora::FileChooser& c) { chosen (c.getResult()); });
    };

    return services;
}
}
