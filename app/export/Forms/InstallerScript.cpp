// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Forms/InstallerScript.h"

#include "export/ExportOptions.h"
#include "Utils/Platform.h"

namespace InstallerScript
{
namespace
{
    /** One physical line of a directive's value: line breaks become spaces. */
    juce::String singleLine (const juce::String& text)
    {
        return text.replace ("\r\n", " ").replaceCharacters ("\r\n", "  ").trim();
    }

    /** A text for the [Messages] section: "%n" breaks a line, "%%" is a percent sign. */
    juce::String messageText (const juce::String& text)
    {
        return text.replace ("%", "%%").replace ("\r\n", "\n").replaceCharacter ('\r', '\n').replace ("\n", "%n");
    }
}

juce::String build (const Settings& s)
{
    const auto name = singleLine (s.installerName);
    const auto bundle = singleLine (s.pluginName) + ".vst3";
    const auto installedBundle = "{commoncf}\\VST3\\" + bundle;

    juce::StringArray lines;
    lines.add ("[Setup]");
    lines.add ("AppName=" + name);
    lines.add ("AppVersion=" + singleLine (s.version));
    lines.add ("AppPublisher=Your Company");

    if (singleLine (s.description).isNotEmpty())
        lines.add ("AppComments=" + singleLine (s.description));

    lines.add ("DefaultDirName=" + singleLine (s.installDirectory));
    lines.add ("DefaultGroupName=" + name);
    lines.add ("OutputDir=.");
    lines.add ("OutputBaseFilename=" + name + "_Setup");
    lines.add ("Compression=lzma2");
    lines.add ("SolidCompression=yes");

    if (s.eulaFile.isNotEmpty() && juce::File::isAbsolutePath (s.eulaFile) && juce::File (s.eulaFile).existsAsFile())
        lines.add ("LicenseFile=" + s.eulaFile);

    lines.add ({});
    lines.add ("[Languages]");
    lines.add ("Name: \"english\"; MessagesFile: \"compiler:Default.isl\"");
    lines.add ({});
    lines.add ("[Messages]");

    if (s.welcomeText.trim().isNotEmpty())
        lines.add ("WelcomeLabel2=" + messageText (s.welcomeText.trim()));

    lines.add ({});
    lines.add ("[Tasks]");

    if (s.desktopShortcut)
        lines.add ("Name: \"desktopicon\"; Description: \"{cm:CreateDesktopIcon}\"; GroupDescription: \"{cm:AdditionalIcons}\"");

    lines.add ({});
    lines.add ("[Files]");
    // Relative to the script's folder: the bundle the export form wrote beside it on the desktop.
    lines.add ("Source: \"..\\VelmoraExports\\" + bundle + "\\*\"; DestDir: \"" + installedBundle
               + "\"; Flags: ignoreversion recursesubdirs createallsubdirs");
    lines.add ({});
    lines.add ("[Icons]");

    if (s.startMenuEntry)
        lines.add ("Name: \"{group}\\" + singleLine (s.pluginName) + "\"; Filename: \"" + installedBundle + "\"");

    if (s.desktopShortcut)
        lines.add ("Name: \"{autodesktop}\\" + singleLine (s.pluginName) + "\"; Filename: \"" + installedBundle + "\"; Tasks: desktopicon");

    lines.add ({});
    lines.add ("[Run]");

    return lines.joinIntoString ("\r\n") + "\r\n";
}

juce::File getScriptFile (const juce::String& installerName)
{
    return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop)
        .getChildFile ("InstallerScripts").getChildFile (installerName + "_Setup.iss");
}

juce::Result check (const Settings& s)
{
    if (const auto name = ExportManager::ExportOptions::checkName (s.installerName, "Installer name"); name.failed())
        return name;

    return ExportManager::ExportOptions::checkName (s.pluginName, "Plugin name");
}

juce::Result write (const Settings& settings, const juce::File& scriptFile)
{
    const auto folder = scriptFile.getParentDirectory();

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return juce::Result::fail ("The folder " + folder.getFullPathName() + " could not be created: " + created.getErrorMessage());

    if (! scriptFile.replaceWithText (build (settings), false, false, nullptr))
        return juce::Result::fail ("The file " + scriptFile.getFullPathName() + " could not be written.");

    return juce::Result::ok();
}
}
