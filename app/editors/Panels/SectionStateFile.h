// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Which sections of an editor panel are open, kept across program runs in a small text file
    "section_state.txt" under the program's per-user folder: one line per section, the title,
    "=", then "1" (open) or "0" (closed), CR LF line ends, 8-bit text. Each panel has its own
    folder and file. A missing or damaged file is never an error: lines that cannot be read are
    skipped and the panel keeps its default states. Message thread. */
namespace SectionStateFile
{
    using States = juce::HashMap<juce::String, bool>;

    /** How a line's value is read. */
    enum class OpenWhen
    {
        notZero,    // anything but "0" opens (the FX editor's rule)
        exactlyOne  // only "1" opens (the synth editor's rule)
    };

    /** Larger than any file of a few dozen sections. */
    constexpr size_t maxFileBytes = 1 << 20;

    /** <user application data>/Velmora/<panelFolder>/section_state.txt */
    juce::File getFile (const juce::String& panelFolder);

    /** Empties `states`, then reads every line of the form "title = value" (spaces around the
        title and the value ignored); empty lines, lines without "=" and lines with no title
        are skipped, and so are lines that are not UTF-8. A missing file, and one that is larger
        than `maxFileBytes`, leaves `states` empty. */
    void load (const juce::File& file, States& states, OpenWhen rule);

    /** Replaces the file (`Velmora::TextFile::write`) with one line per entry, in the map's
        order, creating its folder when needed; false when it could not be written or a title
        is not UTF-8 text (the file then stays as it was). */
    bool save (const juce::File& file, const States& states);
}
