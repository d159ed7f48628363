// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** Files found by a scan, looked up by file name: exactly first, then ignoring letter case (a
    project written on a system that ignores case may name "Kick.WAV" for "kick.wav"). A later
    file of the same name replaces an earlier one. Lookups only offer files that exist.

    Also holds the moved-folder rule shared by the sample and the image checks: from one file
    found elsewhere, the part of the old path that changed and what it changed into.
*/
class FileNameIndex
{
public:
    void add (const juce::File& file);

    /** Adds `file` under another name than its own (a name without its extension, say). */
    void add (const juce::File& file, const juce::String& name);

    /** The indexed file for the file name of a stored path (either separator), or an invalid
        File when none exists. */
    juce::File find (const juce::String& storedPath) const;

    /** The indexed file under exactly `name`, else under `name` ignoring case; an invalid
        File when none exists (or `name` is empty). */
    juce::File findByName (const juce::String& name) const;

    /** Every name with the file it stands for, in name order. */
    const std::map<juce::String, juce::File>& getFilesByName() const noexcept { return exact; }

    bool contains (const juce::String& storedPath) const;

    int size() const noexcept { return (int) exact.size(); }

    /** A moved folder, as the prefix of the stored paths that changed and its replacement. */
    struct PathChange
    {
        juce::String oldPrefix, newPrefix;
        bool isEmpty() const noexcept { return oldPrefix.isEmpty(); }
    };

    /** Compares the two paths from their ends; at the first differing character the prefixes
        run up to and including it. Separators ('/' and '\') count as equal. No change when one
        path ends before a difference is found. */
    static PathChange detectPathChange (const juce::String& oldPath, const juce::String& newPath);

    /** The path a stored path has under the change (separators made '/'), or "" when the
        change does not apply to it. */
    static juce::String applyPathChange (const PathChange& change, const juce::String& storedPath);

    /** Where a stored path's file is now: its path under the change when that names an existing
        file, else the indexed file of its name; "" when neither exists. */
    juce::String relocate (const PathChange& change, const juce::String& storedPath) const;

private:
    std::map<juce::String, juce::File> exact, ignoringCase;
};
