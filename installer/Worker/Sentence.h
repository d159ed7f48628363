// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Installer::Sentence
{
    /** The installer's failure texts are built from clauses ("the folder X cannot be opened
        (...)", "X is a symbolic link"), each starting lower-case or with a path, so that any of
        them can stand inside another or after a comma; a message the user reads is one
        sentence and starts upper-case: this makes it so. */
    inline juce::String of (const juce::String& clauses)
    {
        return clauses.substring (0, 1).toUpperCase() + clauses.substring (1);
    }
}
