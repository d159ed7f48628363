// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The export form's field of a plug-in or manufacturer code. It takes at most
    `VelmoraPluginInfo::codeCharacters` characters, as the project's "Unique Code" row does: what
    would make it longer (a fifth character typed, a longer text pasted or dropped) is refused
    whole, never cut to fit, the field keeping what it held (its selection too), and
    `onRefused` is told what the field would have held. A longer text the program sets (a code
    stored in a project) is shown as it is, for the export to refuse naming the field.
    Message thread only. */
class CodeField final : public juce::TextEditor
{
public:
    CodeField();

    void insertTextAtCaret (const juce::String& text) override;

    /** Told the text the field would have held, when an insertion is refused. */
    std::function<void (const juce::String& wouldHold)> onRefused;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodeField)
};
