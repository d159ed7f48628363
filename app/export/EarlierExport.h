// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** An export never replaces an earlier one of the same name without asking: what it would
    replace is looked up before anything is written, and the user is asked whether to replace
    it. "Cancel" leaves the earlier export as it is. Message thread.
*/
namespace EarlierExport
{
    /** The entries of `folder` that a publish export of `pluginName` writes and that exist
        already: `<Name>_VST3.zip` (when the bundle is made), `<Name>_macOS.zip` (when macOS is
        asked for) and the folder `<Name>_Data`. */
    juce::StringArray findPublished (const juce::File& folder, const juce::String& pluginName, bool bundle, bool macOS);

    /** The question for replacing `names` in `folder`. */
    juce::String describe (const juce::File& folder, const juce::StringArray& names);

    /** Asks the question (title, message) and answers true for "Replace", false for "Cancel"
        (or a window closed otherwise). */
    using Question = std::function<void (const juce::String& title, const juce::String& message,
                                         std::function<void (bool replace)> answer)>;

    /** The question as an asynchronous warning window with "Replace" (Return) and "Cancel"
        (Escape), associated with `parent` (may be null). */
    void askInWindow (juce::Component* parent, const juce::String& title, const juce::String& message,
                      std::function<void (bool replace)> answer);

    /** The title of every such question. */
    inline constexpr const char* questionTitle = "Replace earlier export?";
}
