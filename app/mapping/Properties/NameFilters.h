// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Input filters of the plug-in identity rows. The plug-in and company names become folder and
    file names when the plug-in is exported, so both refuse what a path cannot hold; refused
    characters are dropped without a message. */

/** Keeps ASCII letters, digits and the comma; drops everything else, blanks, punctuation and
    every byte of a non-ASCII character included ("Big Pad-2, X" becomes "BigPad2,X"). */
class PluginNameFilter final : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
};

/** Drops path separators ('/' and '\') and control characters; keeps everything else. */
class CompanyNameFilter final : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
};
