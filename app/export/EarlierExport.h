// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PluginInfo/PluginCodes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>

/** An export never replaces an earlier one of the same name without asking: what it would
    replace is looked up before anything is written, and the user is asked whether to replace
    it. The question says what the earlier bundle is when that matters: a plug-in of the other
    kind (an effect where an instrument is exported, or the reverse), or one that registers
    under other class identifiers, with what replacing it means for hosts. "Cancel" leaves the
    earlier export as it is. Message thread.
*/
namespace EarlierExport
{
    /** The entries of `folder` that a publish export of `pluginName` writes and that exist
        already: `<Name>_VST3.zip` (when the bundle is made), `<Name>_macOS.zip` (when macOS is
        asked for) and the folder `<Name>_Data`. */
    juce::StringArray findPublished (const juce::File& folder, const juce::String& pluginName, bool bundle, bool macOS);

    /** What a plug-in bundle is, as far as its files tell: its kind from the sub-categories of
        its module information, its codes from its identity record (as the plug-in reads them).
        Whatever cannot be read (no such file, too large, damaged) stays unknown. */
    struct Bundle
    {
        std::optional<VelmoraPluginInfo::PluginKind> kind;
        std::optional<std::int32_t> pluginCode, manufacturerCode;
    };

    /** The bundle `<pluginName>.vst3` inside a bundle zip of an earlier publish. */
    Bundle readZippedBundle (const juce::File& zip, const juce::String& pluginName);

    /** An unpacked bundle folder (what the export form writes). */
    Bundle readBundleFolder (const juce::File& bundle);

    /** What the export that asks is about to make. */
    struct NewExport
    {
        VelmoraPluginInfo::PluginKind kind;
        std::int32_t pluginCode, manufacturerCode;
    };

    /** The question for replacing `names` in `folder`. */
    juce::String describe (const juce::File& folder, const juce::StringArray& names);

    /** The same, followed by what replacing the earlier bundle `earlier`, named `pluginName`,
        with `now` means, when it is of the other kind or registers under other identifiers. */
    juce::String describe (const juce::File& folder, const juce::StringArray& names, const juce::String& pluginName,
                           const Bundle& earlier, const NewExport& now);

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
