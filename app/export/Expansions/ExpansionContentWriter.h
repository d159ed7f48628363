// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileSizeLimits.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <map>

class Expansion;

/** Writes presets, their samples and a GUI skin with its images into one expansion pack, and
    a pack's banner.

    Only copies are written: every path is rewritten on a deep copy of the project's trees,
    which stay as they are. Audio and image files are copied into the pack's Samples and
    GUI/Images folders; a file whose name is taken there by a file of other content is copied
    under a new name ("kick_2.wav"), and one already there with the same content is not copied
    again. A preset or skin is only written when every file it points at arrived, so no
    written file points at a missing one, and only when the pack's reader would read it back
    (`SafeXml::writeTree`); one holding a text that is not valid UTF-8 or a control character,
    or one larger than the reader of its kind reads (FileSizeLimits), is refused, naming it,
    before anything of it is copied. Every file lands through a temporary file.

    One object serves one run of adding presets: a file met twice is copied once. What went
    wrong is collected as lines for the user. Message thread.
*/
class ExpansionContentWriter
{
public:
    explicit ExpansionContentWriter (const juce::File& packFolder);

    /** Writes Presets/<sanitised name>.xml from a copy of `preset` whose sample paths point
        into Samples. False (and a problem noted) when the pack folder is gone, a sample could
        not be copied or the file could not be written. */
    bool addPreset (const juce::ValueTree& preset);

    /** Writes GUI/skin.xml from a copy of `gui` whose image paths, at any depth, point into
        GUI/Images. False (and a problem noted) as for addPreset. */
    bool addGuiSkin (const juce::ValueTree& gui);

    const juce::StringArray& getProblems() const noexcept { return problems; }

    /** Re-encodes `banner` (any image format the framework reads) as the pack's banner.png and
        sets the pack's bannerImage. A file that cannot be read as an image is ignored (ok,
        nothing written). Fails, naming the file, when banner.png cannot be written; the pack's
        bannerImage then stays as it was. */
    static juce::Result writeBanner (Expansion& pack, const juce::File& banner);

    /** The seven properties of GUI elements that hold image file paths. */
    static const juce::Array<juce::Identifier>& getImagePathProperties();

private:
    /** The file inside `folder` that now holds a copy of `source`, or an invalid File (problem
        noted) when the copy failed. */
    juce::File copyInto (const juce::File& folder, const juce::File& source);

    /** Rewrites `property` of `node` to a copy inside `folder` when it names an existing file.
        False when that file could not be copied. */
    bool repointFile (juce::ValueTree node, const juce::Identifier& property, const juce::File& folder);

    /** Whether the pack's reader would take `tree` back as it is, a file of `kind`
        (`SafeXml::checkWritable`); notes why not, naming `what`. */
    bool isWritable (const juce::ValueTree& tree, const juce::String& what, const Velmora::FileSizeLimits::Kind& kind);

    bool repointImages (juce::ValueTree node, const juce::File& folder);
    bool ensureFolder (const juce::File& folder);
    bool writeTree (const juce::ValueTree& tree, const juce::File& file, const Velmora::FileSizeLimits::Kind& kind);

    juce::File pack;
    std::map<juce::String, juce::File> copies;   // source path -> its copy in the pack
    juce::StringArray problems;

    JUCE_DECLARE_NON_COPYABLE (ExpansionContentWriter)
};
