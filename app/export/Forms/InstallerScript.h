// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The Inno Setup script the installer builder writes for shipping an exported plug-in.

    The script installs the bundle the export form wrote (Desktop/VelmoraExports/<plug-in>.vst3,
    named relative to the script's folder Desktop/InstallerScripts) into the common VST3 folder,
    and its shortcuts open that installed bundle. Compiling it is Inno Setup's job. Any thread.
*/
namespace InstallerScript
{
    struct Settings
    {
        juce::String installerName { "My Plugin Installer" };
        juce::String version { "1.0.0" };
        juce::String description { "Install My Plugin" };
        juce::String welcomeText { "Welcome to the My Plugin installer.\n\nThis will install My Plugin on your system." };
        juce::String installDirectory { "C:\\Program Files\\My Plugin" };
        juce::String eulaFile;                        ///< a licence file's path, or empty
        juce::String pluginName { "My Plugin" };      ///< the exported bundle's name without ".vst3"
        bool desktopShortcut = true;
        bool startMenuEntry = true;
    };

    /** The script text; every line ends in CR LF. The licence line is written only when
        `eulaFile` names an existing file. Each field is written as the setup compiler reads
        it: a "{" is doubled in the values it expands constants in ([Setup] texts, the default
        folder, the group, [Files] destinations and [Icons] lines) and kept in file names it
        reads as they are; a quote is doubled inside a quoted parameter; the welcome text's
        "%" becomes "%%" and its line breaks "%n". */
    juce::String build (const Settings& settings);

    /** Desktop/InstallerScripts/<installer name>_Setup.iss. */
    juce::File getScriptFile (const juce::String& installerName);

    /** Ok when the settings can be written: the installer and plug-in names can become file
        names (see ExportManager::ExportOptions::checkName), no field but the welcome text holds
        a line break or another control character, none holds "{#" (the compiler's
        preprocessor would run it), the version is not empty and the default folder is a full
        Windows folder. Otherwise which field and why. */
    juce::Result check (const Settings& settings);

    /** Writes the script to getScriptFile (creating its folder) as UTF-8 without a byte-order
        mark, replacing an earlier script through a temporary file. Fails with the reason. */
    juce::Result write (const Settings& settings, const juce::File& scriptFile);
}
