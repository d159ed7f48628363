// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileSizeLimits.h"
#include "Utils/RegularFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The one reader of XML that comes from outside the running process: projects, GUI templates,
    skins, expansion metadata and presets, FX chain presets, the program's settings and the
    state a host hands back to a plug-in.

    Documents are parsed by expat and built into the framework's `XmlElement`. The reader
    refuses, with a message naming the line and the reason:
    - bytes that are not UTF-8 (or not well-formed XML),
    - elements nested deeper than `maxDepth`, or with more than `maxAttributes` attributes,
    - entity declarations and a DOCTYPE that names a DTD file (a DOCTYPE of its own is
      accepted; the reader never opens another file or expands anything).
    Nothing it does is recursive over the document, and its work grows linearly with the
    input, so no document can make it hang or exhaust the stack.

    Element names that begin with a digit, "-" or "." are read as the framework's own reader
    reads them (files the program saved hold such names), although XML forbids them.

    Text content follows the framework's own reader: text and CDATA become text elements,
    runs of whitespace alone are left out. A document there is no memory for is refused as
    such, never thrown. Any thread; no shared state.
*/
namespace SafeXml
{
    /** Deeper than any document the program writes (a design nests a few dozen levels). */
    constexpr int maxDepth = 256;

    /** More than any element the program writes (a preset has a few hundred properties). */
    constexpr int maxAttributes = 10000;

    struct Parsed
    {
        std::unique_ptr<juce::XmlElement> element; ///< null when refused
        juce::String error;                        ///< why it was refused; empty when read
        bool outOfMemory = false;                  ///< refused for want of memory, not for what it holds

        bool failed() const noexcept { return element == nullptr; }
    };

    /** Parses UTF-8 bytes (a byte-order mark is allowed). A zero byte ends the text. */
    Parsed parse (const void* data, size_t sizeInBytes);

    /** Parses the UTF-8 form of the text. */
    Parsed parse (const juce::String& text);

    /** Parses bytes it takes over (a file read whole), letting go of them as soon as the
        parser holds its own copy, so a large document is not held twice beside what is built
        of it. */
    Parsed parse (juce::MemoryBlock&& bytes);

    /** Whether the bytes read as a document, to the verdict `parse` gives them, without
        building anything of them: ok, or fails with parse's error. */
    juce::Result check (const void* data, size_t sizeInBytes);

    /** Reads the file's bytes (Platform::readWholeFile: a file larger than `maxBytes` is
        refused by its size, unread) and parses them as the bytes parse takes over. The
        document is never allowed to name other files to be read. `error` names the file. A
        document (`reading`) whose save was cut short as it wrote into it, and whose whole copy
        counts, is refused, naming the copy. */
    Parsed parseFile (const juce::File& file, size_t maxBytes = Velmora::FileSizeLimits::project,
                      Velmora::Platform::Reading reading = Velmora::Platform::Reading::asItIs);

    /** A value tree from an element, as the framework's `ValueTree::fromXml` makes it, with
        text elements left out (a tree has no place for them). Invalid for a text element, and
        when there is no memory for the tree. */
    juce::ValueTree toValueTree (const juce::XmlElement& element);

    /** The value tree of the file's document (`parseFile`, then `toValueTree`); invalid when
        refused, with the reason in `error` when it is given. */
    juce::ValueTree readTree (const juce::File& file, juce::String* error = nullptr);

    /** `readTree` of a file of a kind whose limit is `maxBytes` (FileSizeLimits), read as
        `reading` says (parseFile). */
    juce::ValueTree readTree (const juce::File& file, size_t maxBytes, juce::String* error = nullptr,
                              Velmora::Platform::Reading reading = Velmora::Platform::Reading::asItIs);

    /** The document of the framework's binary XML form that `AudioProcessor::copyXmlToBinary`
        writes ("VC2!", a 32-bit little-endian length, the UTF-8 text, a zero byte). */
    Parsed parseBinaryXml (const void* data, size_t sizeInBytes);
}
