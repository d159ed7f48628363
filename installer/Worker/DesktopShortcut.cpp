// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/DesktopShortcut.h"

#include "Worker/FileWriting.h"

namespace Velmora::Installer::DesktopShortcut
{
namespace
{
    // Values of a desktop entry are strings first: backslash and line breaks are escaped.
    juce::String escapeValue (const juce::String& text)
    {
        // Backslashes go first; later they would double the ones added for line breaks and tabs.
        return text.replace ("\\", "\\\\").replace ("\n", "\\n").replace ("\r", "\\r").replace ("\t", "\\t");
    }
}

// Escapes in two layers, first for the quoted argument, then for the entry's string value. A
// dollar sign thus ends up behind two backslashes, and one backslash in the path becomes four.
juce::String quoteExecArgument (const juce::String& argument)
{
    juce::String quoted;

    for (auto c : argument)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted << '\\';

        // A single percent sign would start a field code in Exec, so it is doubled.
        if (c == '%')
            quoted << '%';

        quoted << juce::String::charToString (c);
    }

    return escapeValue ("\"" + quoted + "\"");
}

juce::String entryFor (const juce::File& program)
{
    juce::String text;
    // Path is a plain string value, so it gets the value escaping but no quotes.
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Version=1.0\n"
         << "Name=Velmora\n"
         << "Comment=Plugin Development Platform by Thornquill\n"
         << "Exec=" << quoteExecArgument (program.getFullPathName()) << "\n"
         << "Path=" << escapeValue (program.getParentDirectory().getFullPathName()) << "\n"
         << "Terminal=false\n"
         << "Categories=AudioVideo;Audio;\n";
    return text;
}

juce::Result write (const juce::File& shortcut, const juce::File& program)
{
    return FileWriting::replaceWithText (shortcut, entryFor (program), true);
}
}
