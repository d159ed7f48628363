// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileSizeLimits.h"

#include <juce_data_structures/juce_data_structures.h>

/** The one writer of XML that `SafeXml` reads back: projects, GUI templates, skins, expansion
    metadata and presets, FX chain presets, the program's settings and the audio device setup.

    The framework's writer writes any string, and some of what it writes the reader refuses:
    a name that is no XML name, a control character or a character XML does not allow (written
    as a reference such as "&#1;" or "&#55296;", which expat refuses), bytes that are not UTF-8
    (names are written as they are). What is written must be text by our one rule
    (`Velmora::Utf8`: no surrogates, no overlong forms, no stray bytes), even where the
    framework's writer would turn it into other text. So a document is checked before any of
    it is written, a failure names the first text in document order that breaks the rule, and
    what would be written is read back by the reader itself before it replaces anything, under
    the limit that reader applies to a file of its kind (FileSizeLimits): a document larger than
    that would never open again, so none of it is written.

    Any thread; no shared state.
*/
namespace SafeXml
{
    /** Ok when every element and attribute name of the document is valid UTF-8 and an XML name
        (an element name may begin with a digit, "-" or ".", as the reader takes it), every
        attribute value and text is valid UTF-8 made of characters XML 1.0 allows, no element
        is nested deeper than `maxDepth` levels and none has more than `maxAttributes`
        attributes. Otherwise the failure names the first one that is not, with the elements
        that lead to it and its text as `Velmora::Utf8::quoted` shows it: 'the attribute
        sampleName of SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET 2 > LAYER > SAMPLE 2) holds
        "Kick \xED\xA0\x80.wav", which is not valid UTF-8 text'. */
    juce::Result checkWritable (const juce::XmlElement& element);

    /** `checkWritable`, then the length the text would have as `write` writes it, counted
        without holding it, against the limit of its `kind` (Platform::checkSizeToWrite): for
        a writer that judges a document before it does anything else for it (copies the files
        it names), and writes it by `writeFile` afterwards. */
    juce::Result checkWritable (const juce::XmlElement& element, const Velmora::FileSizeLimits::Kind& kind,
                                const juce::XmlElement::TextFormat& format = {});

    /** The rule `checkWritable` applies to an attribute value or a text: ok when `text` is
        valid UTF-8 made of characters XML 1.0 allows. The failure says what it holds: 'holds
        "Piano\x01", whose character U+0001 XML does not allow'. */
    juce::Result checkText (const juce::String& text);

    /** The document as the framework writes it with `format`, appended to `out`, once
        `checkWritable` passes; fails too when `parse` does not read that text back, and when
        the text is larger than the limit of its `kind` (Platform::checkSizeToWrite: "it would
        be 1.1 GB …, more than the limit of 1.0 GB … for projects, so the program would not
        open it. <what to do>"). The text is counted as it is written and held no further than
        the limit; after a failure what `out` holds of it is no document. */
    juce::Result write (const juce::XmlElement& element, juce::MemoryOutputStream& out,
                        const Velmora::FileSizeLimits::Kind& kind, const juce::XmlElement::TextFormat& format = {});

    /** `write`, then the text replaces `file` as a whole (`Velmora::FileReplacement`). A
        document that fails the check, or that is larger than its kind's readers read, leaves
        the file as it was, and the failure says so: "Nothing was written to <file> (a file
        there stays as it was): <why>." What the replacement did beside the file before it
        wrote (FileReplacement::StagedFile::getNotes) is added to `notes`, where given. */
    juce::Result writeFile (const juce::XmlElement& element, const juce::File& file,
                            const Velmora::FileSizeLimits::Kind& kind, const juce::XmlElement::TextFormat& format = {},
                            juce::StringArray* notes = nullptr);

    /** The tree as the framework turns it into XML (`ValueTree::createXml`), by `writeFile`. */
    juce::Result writeTree (const juce::ValueTree& tree, const juce::File& file, const Velmora::FileSizeLimits::Kind& kind,
                            juce::StringArray* notes = nullptr);
}
