// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Expansions/ExpansionNames.h"

#include "Parameters/Identifiers.h"

namespace
{
    // Settles the folder and file names of an expansion pack. checkPackName goes through its rules
    // in order and answers with the first one broken, while a preset name is never refused, only
    // rewritten. Both use this function, which swaps each unsuitable character for one underscore:
    // "Kick: A/B" becomes "Kick__A_B".
    juce::String underscored (const juce::String& name)
    {
        auto result = name;

        for (const auto c : juce::String (" /\\:*?\"<>|"))
            result = result.replaceCharacter (c, '_');

        return result;
    }

    juce::Result refuse (const juce::String& reason)
    {
        return juce::Result::fail (reason);
    }
}

juce::Result ExpansionNames::checkPackName (const juce::String& name, const juce::File& root)
{
    if (name.trim().isEmpty())
        return refuse ("Please enter a name for the expansion.");

    // The trim matters for a name such as " . ", which neither starts nor ends with a dot and
    // would pass the dot checks below.
    if (name.trim().containsOnly ("."))
        return refuse ("The name \"" + name + "\" is made only of dots, which names no folder of its own.");

    if (name.containsAnyOf ("/\\"))
        return refuse ("The name \"" + name + "\" contains a path separator (/ or \\).");

    // Two dots in a row are refused anywhere, so "a..b" fails although it is a single folder name.
    if (name.contains (".."))
        return refuse ("The name \"" + name + "\" contains \"..\".");

    // Looks at the name as typed, not trimmed, so a tab at its end is refused too.
    for (const auto c : name)
        if (c < 0x20 || c == 0x7f)
            return refuse ("The name contains a control character.");

    if (name.startsWithChar ('.'))
        return refuse ("The name \"" + name + "\" starts with a dot.");

    if (name.endsWithChar ('.'))
        return refuse ("The name \"" + name + "\" ends with a dot.");

    // What is left always names a direct subfolder; checked anyway, since Delete removes it.
    if (root.getChildFile (underscored (name)).getParentDirectory() != root)
        return refuse ("The name \"" + name + "\" does not name a folder inside " + root.getFullPathName() + ".");

    return juce::Result::ok();
}

juce::String ExpansionNames::presetFileName (const juce::ValueTree& preset)
{
    // An empty name gives ".xml", which the pack lists and counts like any other preset.
    return underscored (preset.getProperty (IDs::presetName, "Preset").toString()) + ".xml";
}
