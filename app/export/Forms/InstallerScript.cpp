// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Forms/InstallerScript.h"

#include "export/ExportOptions.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/TextFile.h"

namespace InstallerScript
{
namespace
{
    /** The end of the script's file name (and, with ".exe" for ".iss", of the installer's). */
    constexpr const char* scriptSuffix = "_Setup.iss";

    /** One physical line of a directive's value (check() refuses line breaks; a script built
        without it still gets no second line). */
    juce::String singleLine (const juce::String& text)
    {
        // The CR LF pair goes first so that it becomes one space: "a\r\nb" gives "a b". A lone CR
        // or LF then becomes a space too.
        return text.replace ("\r\n", " ").replaceCharacters ("\r\n", "  ").trim();
    }

    /** A value the setup compiler expands constants in: a "{" that is no constant is doubled. */
    juce::String withConstants (const juce::String& text)
    {
        // Only the opening brace is special, so "}" stays: a typed "{app}" becomes "{{app}" and is
        // taken as plain text. Real constants have to be added outside this call.
        return singleLine (text).replace ("{", "{{");
    }

    /** A parameter value between double quotes: a quote inside is doubled. */
    juce::String quoted (const juce::String& text)
    {
        return "\"" + text.replace ("\"", "\"\"") + "\"";
    }

    /** A text for the [Messages] section: "%n" breaks a line, "%%" is a percent sign. */
    juce::String messageText (const juce::String& text)
    {
        // The order matters: percent signs are doubled before any "%n" is made, or the breaks
        // would be doubled as well. CR LF shrinks to one LF first, so that it gives one break:
        // "50%\r\nok" becomes "50%%%nok".
        return text.replace ("%", "%%").replace ("\r\n", "\n").replaceCharacter ('\r', '\n').replace ("\n", "%n");
    }

    // True at the first character below 32, or 127, that is not in `allowed`; an empty text has
    // none.
    bool hasControlCharacter (const juce::String& text, const juce::String& allowed = {})
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if ((*p < 32 || *p == 127) && ! allowed.containsChar (*p))
                return true;

        return false;
    }

    /** "X:\..." or "\\server\share...": a folder Windows can install into. */
    bool isWindowsFolder (const juce::String& path)
    {
        // The length test comes first, so the three indexed characters exist. "C:" and "C:temp"
        // fail because a slash must follow the colon.
        const bool drive = path.length() >= 3 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':'
                        && (path[2] == '\\' || path[2] == '/');
        const bool network = path.startsWith ("\\\\") && path.length() > 2;
        // Skipping two characters passes over the drive's own colon (or the two leading
        // backslashes): "C:\\a" passes, "C:\\a:b" does not.
        return (drive || network) && ! path.substring (2).containsAnyOf (":<>\"|?*");
    }
}

// Refuses nothing itself, so settings are expected to have passed check() first. A section's
// heading is written even when its options leave it empty.
juce::String build (const Settings& s)
{
    // Both names are kept undoubled here because file names need them so: "A{B" gives
    // "AppName=A{{B" but "OutputBaseFilename=A{B_Setup".
    const auto name = singleLine (s.installerName);
    const auto plugin = singleLine (s.pluginName);
    // The constant stands outside withConstants(), which would double its brace. [Files] and
    // [Icons] share this one value, so the shortcuts point at the folder that was installed.
    const auto installedBundle = "{commoncf}\\VST3\\" + withConstants (plugin) + ".vst3";

    juce::StringArray lines;
    lines.add ("[Setup]");
    lines.add ("AppName=" + withConstants (name));
    lines.add ("AppVersion=" + withConstants (s.version));
    lines.add ("AppPublisher=Your Company");

    if (singleLine (s.description).isNotEmpty())
        lines.add ("AppComments=" + withConstants (s.description));

    // The bundle does not go into this folder: [Files] names the common VST3 folder directly.
    lines.add ("DefaultDirName=" + withConstants (s.installDirectory));
    lines.add ("DefaultGroupName=" + withConstants (name));
    lines.add ("OutputDir=.");
    // Names of files the compiler writes or reads read no constants.
    lines.add ("OutputBaseFilename=" + name + "_Setup");
    lines.add ("Compression=lzma2");
    lines.add ("SolidCompression=yes");

    // The absolute-path test has to come before the juce::File is made, since JUCE asserts on a
    // relative path. A path that fails any of these tests just drops the line; check() does not
    // report it.
    if (const auto eula = singleLine (s.eulaFile); eula.isNotEmpty() && juce::File::isAbsolutePath (eula) && Velmora::Platform::isRegularFile (juce::File (eula)))
        lines.add ("LicenseFile=" + eula);

    lines.add ({});
    lines.add ("[Languages]");
    lines.add ("Name: \"english\"; MessagesFile: \"compiler:Default.isl\"");
    lines.add ({});
    lines.add ("[Messages]");

    // Trimming drops blank lines at both ends, which would otherwise turn into "%n"; breaks inside
    // the text stay.
    if (s.welcomeText.trim().isNotEmpty())
        lines.add ("WelcomeLabel2=" + messageText (s.welcomeText.trim()));

    lines.add ({});
    lines.add ("[Tasks]");

    // The task's name must match the "Tasks: desktopicon" of the desktop shortcut below, and both
    // depend on the same setting.
    if (s.desktopShortcut)
        lines.add ("Name: \"desktopicon\"; Description: \"{cm:CreateDesktopIcon}\"; GroupDescription: \"{cm:AdditionalIcons}\"");

    lines.add ({});
    // Source takes the name as it is and DestDir the doubled form: "A{B" is read from "A{B.vst3"
    // and installed through "A{{B.vst3". The bundle is a folder, hence the recursive flags.
    lines.add ("[Files]");
    // Relative to the script's folder: the bundle the export form wrote beside it on the desktop.
    lines.add ("Source: " + quoted ("..\\VelmoraExports\\" + plugin + ".vst3\\*") + "; DestDir: " + quoted (installedBundle)
               + "; Flags: ignoreversion recursesubdirs createallsubdirs");
    lines.add ({});
    lines.add ("[Icons]");

    if (s.startMenuEntry)
        lines.add ("Name: " + quoted ("{group}\\" + withConstants (plugin)) + "; Filename: " + quoted (installedBundle));

    if (s.desktopShortcut)
        lines.add ("Name: " + quoted ("{autodesktop}\\" + withConstants (plugin)) + "; Filename: " + quoted (installedBundle)
                   + "; Tasks: desktopicon");

    lines.add ({});
    lines.add ("[Run]");

    // Joining puts breaks only between lines, so the last line's CR LF is added here.
    return lines.joinIntoString ("\r\n") + "\r\n";
}

// The name is used as given; run check() on it first, since getChildFile() would follow separators
// or ".." in it to another folder.
juce::File getScriptFile (const juce::String& installerName)
{
    return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop)
        .getChildFile ("InstallerScripts").getChildFile (installerName + scriptSuffix);
}

// Stops at the first problem and touches no file. The names are tested before the other fields,
// the folder last.
juce::Result check (const Settings& s)
{
    using Options = ExportManager::ExportOptions;

    // The suffix goes along because the name is only part of the file name that getScriptFile()
    // makes.
    if (const auto name = Options::checkName (s.installerName, "Installer name", scriptSuffix); name.failed())
        return name;

    if (const auto plugin = Options::checkName (s.pluginName, "Plugin name", Options::bundleSuffix); plugin.failed())
        return plugin;

    if (s.version.trim().isEmpty())
        return juce::Result::fail ("Version: enter the version the installer installs, such as 1.0.0.");

    // The entries refer to the strings in `s` without copying them. Their order decides which
    // field is reported first; only the welcome text may hold line breaks and tabs, as build()
    // turns its breaks into "%n".
    const struct { const juce::String& text; const char* field; const char* allowed; } fields[] = {
        { s.installerName, "Installer name", "" }, { s.pluginName, "Plugin name", "" },
        { s.version, "Version", "" }, { s.description, "Description", "" },
        { s.installDirectory, "Default Install Directory", "" }, { s.eulaFile, "EULA File", "" },
        { s.welcomeText, "Welcome Text", "\r\n\t" },
    };

    for (const auto& f : fields)
    {
        if (hasControlCharacter (f.text, f.allowed))
            return juce::Result::fail (juce::String (f.field) + ": the text holds a line break or another control character, "
                                       "which a line of the installer script cannot hold.");

        // The setup compiler's preprocessor runs "{#...}" wherever it stands.
        if (f.text.contains ("{#"))
            return juce::Result::fail (juce::String (f.field) + ": the text holds \"{#\", which Inno Setup would run as a "
                                       "preprocessor directive.");
    }

    // Trimmed as build() trims it, so spaces around a valid folder do no harm.
    if (! isWindowsFolder (s.installDirectory.trim()))
        return juce::Result::fail ("Default Install Directory: \"" + s.installDirectory.trim() + "\" is no full Windows folder. "
                                   "Give one such as C:\\Program Files\\My Plugin, without < > : \" | ? * after the drive.");

    return juce::Result::ok();
}

// Does not call check(), so the caller must. A folder created here stays even if writing the
// script then fails.
juce::Result write (const Settings& settings, const juce::File& scriptFile)
{
    const auto folder = scriptFile.getParentDirectory();

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return juce::Result::fail ("The folder " + folder.getFullPathName() + " could not be created: " + created.getErrorMessage());

    return Velmora::TextFile::write (scriptFile, build (settings), "The installer script");
}
}
