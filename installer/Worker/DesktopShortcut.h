// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Installer::DesktopShortcut
{
    /** One argument of a desktop entry's Exec key: double-quoted, with the characters the
        desktop entry format reserves escaped, so any path names exactly one program. */
    juce::String quoteExecArgument (const juce::String& argument);

    /** The text of a desktop entry that starts `program` without arguments. */
    juce::String entryFor (const juce::File& program);

    /** Writes the entry for `program` to `shortcut` (creating its folder), executable, as
        desktop environments require of trusted launchers. No command is run. */
    juce::Result write (const juce::File& shortcut, const juce::File& program);
}
