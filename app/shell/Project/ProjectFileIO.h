// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileSizeLimits.h"

#include <juce_data_structures/juce_data_structures.h>

/** The file side of project handling: writing trees through temporary files, telling project
    files from older and foreign ones, and the small conversions a save or an import needs.

    Message thread (the trees are not thread-safe); everything here may touch the file system.
*/
namespace ProjectFileIO
{
    /** What a file's root element says it is. */
    enum class FileKind
    {
        project,     ///< root VELMORA_STATE
        oldProject,  ///< root STATE: a project of the format before 1.4.2
        other,       ///< readable XML with any other root
        unreadable   ///< missing, empty or not XML
    };

    FileKind readFileKind (const juce::File& file);

    /** The kind a root element's name (as readRootType gives it) stands for. */
    FileKind kindOfRootType (const juce::String& rootType);

    /** The root element's name ("" when the file is not readable XML). */
    juce::String readRootType (const juce::File& file);

    /** ProjectFile::writeTree: through a temporary file, checked (under the limit of its
        `kind`), renamed over `file`. */
    juce::Result writeTree (const juce::ValueTree& tree, const juce::File& file, bool asXml,
                            const Velmora::FileSizeLimits::Kind& kind = Velmora::FileSizeLimits::projectFiles,
                            juce::StringArray* notes = nullptr);

    /** writeTree, as a yes or no. */
    bool saveValueTree (const juce::ValueTree& tree, const juce::File& file, bool asXml);

    /** The whole project of the file when its root is VELMORA_STATE (and it holds an
        INSTRUMENT); an invalid tree otherwise. */
    juce::ValueTree loadInstrumentFromDisk (const juce::File& file);

    /** A licence text as the project stores it: its UTF-8 bytes and one zero byte, in Base64. */
    juce::String encodeEula (const juce::String& text);

    /** The text back from encodeEula's form (empty for anything else). */
    juce::String decodeEula (const juce::String& stored);

    /** `chosen` with its extension replaced by exactly ".vlmraTemplate" where it differs. */
    juce::File templateFileFor (const juce::File& chosen);

    /** Before every save: the instrument's `encryptedSamples` and, on every SAMPLE anywhere
        in the project (the base copies of an applied expansion included), `hasBeenCopied`,
        `sampleIsEncrypted` and `sampleEncryptionKey` go back to false, false and "none" (no
        undo), so no save writes a key. */
    void resetSampleKeyFields (juce::ValueTree& project);

    /** New: VELMORA_STATE "2.5.0" with a new INSTRUMENT and the new-project GUI. */
    juce::ValueTree makeNewProject();

    /** Close: the same, with no background image on the GUI. */
    juce::ValueTree makeClosedProject();

    /** Makes `target` hold what `source` holds (properties and children), keeping the object. */
    void replaceContents (juce::ValueTree& target, const juce::ValueTree& source);
}
