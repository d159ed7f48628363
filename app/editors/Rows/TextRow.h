// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's text row as every page of the program makes it: a row that takes no file
    drop. The framework's own row appends the paths of files dropped from another program as the
    framework hands them over, unchecked (bytes that are not UTF-8, paths that name nothing); a
    row that is to take drops is a ValidatedTextPropertyComponent, which takes them through
    DroppedPaths. Message thread only. */
namespace TextRow
{
    /** A new row bound to `value`, editable, of at most `maxChars` characters (0: no limit);
        the caller owns it. */
    juce::TextPropertyComponent* create (const juce::Value& value, const juce::String& label, int maxChars,
                                         bool multiLine = false);
}
