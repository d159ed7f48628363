// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** What every save writes, whichever way it was asked for (Save, Save As, the save on quit,
    the save the question before New, Open or Close makes).

    The file gets a prepared copy of the project as a save takes it (`treeToWrite`: while the
    face is tried in test mode, what leaving test mode would leave): the elements' tabs, the
    embedded fonts and images and the sample key fields reset. The project itself only takes
    what leaves its children where they are, so the undo history still finds every step's
    nodes after a save: the tabs and image names before the write, and once the file is
    written the reset key fields and the embedded data (each font and image updated where it
    is or added at the end, and the written IMAGES node added at the end of a design that has
    none, so the copies stay in the project once their files are gone).

    Message thread.
*/
namespace ProjectWrite
{
    struct Outcome
    {
        juce::Result result = juce::Result::ok();
        juce::StringArray filesLeftOut;   ///< images and fonts that could not be read, one line each
        juce::StringArray notes;          ///< what the save did beside the file first (leftovers it removed), one line each
    };

    using TreeToWrite = std::function<juce::ValueTree (const juce::ValueTree& project)>;

    Outcome write (juce::ValueTree& project, const TreeToWrite& treeToWrite, const juce::File& file);

    /** Brings the fonts and images the written design carries into the project's design: a
        FONT of the same name or an IMAGES child of the same name takes the written values in
        place, others are added at the end (the whole IMAGES node when the design has none);
        nothing is removed or moved. */
    void keepEmbeddedData (juce::ValueTree& design, const juce::ValueTree& writtenDesign);
}
