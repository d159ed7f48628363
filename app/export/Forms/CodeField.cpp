// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Forms/CodeField.h"

#include "PluginInfo/PluginCodes.h"

CodeField::CodeField()
{
    // The framework's own limit as well, as the "Unique Code" row has it.
    setInputRestrictions (VelmoraPluginInfo::codeCharacters);
}

void CodeField::insertTextAtCaret (const juce::String& text)
{
    // The framework's limit keeps as much of a pasted code as fits, and removes the selection
    // even when nothing fits: "Pad01" would silently become "Pad0", the code of another plug-in.
    const auto held = getText();
    const auto selected = getHighlightedRegion();
    const auto wouldHold = held.substring (0, selected.getStart()) + text.replaceCharacters ("\r\n", "  ") + held.substring (selected.getEnd());

    if (wouldHold.length() > VelmoraPluginInfo::codeCharacters)
    {
        if (onRefused)
            onRefused (wouldHold);

        return;
    }

    juce::TextEditor::insertTextAtCaret (text);
}
