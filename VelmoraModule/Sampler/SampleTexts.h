// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The texts a WAV file carries about its sound (its broadcast description and coding
    history, its labels, notes and region texts, its INFO texts, its XML chunks), read by one
    rule, and how a copy of the sound keeps those it cannot read exactly.

    The rule is the one every part of the framework follows for bytes said to be UTF-8
    (SystemTexts): UTF-8 as it is, anything else as Windows-1252. The framework's WAV reader
    follows it for the broadcast description and the INFO texts, but makes the labels, notes
    and region texts through the conversion that writes bytes that are not UTF-8 as %XX (meant
    for the paths of dropped files); `read` gives them by the rule.

    A text that is not UTF-8 cannot be read exactly: written again from its string it comes
    out as other bytes. A copy of the sound (the export's re-encoding) therefore takes each
    chunk holding such a text byte for byte as it was found (`putChunks`), in place of the
    chunk the framework's writer makes of the metadata.

    Any thread but the audio thread (`read` reads the file).
*/
namespace Velmora::SampleTexts
{
    /** A chunk of a RIFF file: its four-character id (as the first four bytes read as a
        little-endian number) and its bytes, without the pad byte of an odd size. A LIST's
        bytes begin with its type. */
    struct Chunk
    {
        juce::uint32 id = 0;
        juce::MemoryBlock bytes;
    };

    struct Found
    {
        /** The metadata the framework's reader gave, with the labels, notes and region texts
            read by the rule. */
        juce::StringPairArray metadata;

        /** The file's chunks of texts (bext, LIST adtl, LIST INFO, axml, iXML) that hold a
            text that is not UTF-8, in the file's order. */
        std::vector<Chunk> keptAsFound;
    };

    /** What `source` carries, given the metadata its framework reader read (`readerMetadata`).
        Only a RIFF WAVE file has such chunks: for any other file, or one that cannot be read,
        the metadata as given and no chunk. */
    Found read (const juce::File& source, const juce::StringPairArray& readerMetadata);

    /** Puts each chunk of `kept` into `wav`, a RIFF WAVE file as the framework's writer makes
        it, in place of its first chunk of the same kind (a LIST of the same type) or, when it
        has none, before its data. Leaves `wav` as it is when it is no RIFF WAVE file that its
        chunks fill exactly (another format). */
    void putChunks (juce::MemoryBlock& wav, const std::vector<Chunk>& kept);
}
