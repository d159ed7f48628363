// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileSizeLimits.h"
#include "Utils/RegularFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** Saving and loading a project tree as an XML project file (root VELMORA_STATE).

    Saving goes through a temporary file beside the target, so a failed save leaves the old
    file whole. Loading never throws and never asserts on bad input: a missing, empty,
    malformed or foreign file gives a failed result whose message names the file and the
    problem (a file there is no memory for included: it fails, the program goes on). A loaded
    tree holds every property as text; read it through TreeValues.

    Message thread (or any one thread that owns the tree); touches the file system.
*/
namespace ProjectFile
{
    struct LoadResult
    {
        juce::ValueTree tree;                   ///< invalid unless the load succeeded
        juce::Result result = juce::Result::ok();

        bool wasOk() const noexcept { return result.wasOk(); }
    };

    /** An XML document read from a file, whatever its root element. */
    struct DocumentResult
    {
        std::unique_ptr<juce::XmlElement> element; ///< null unless the read succeeded
        juce::Result result = juce::Result::ok();
    };

    /** Reads a file's XML document through the checked reader (`SafeXml`), whatever its root:
        how a project is read, and a GUI template. A failure says what `kind` of document the
        file was to be ("project", "template"), names the file and gives the reason: it does
        not exist, is empty, cannot be read, is larger than any project (FileSizeLimits::project;
        refused by its size, unread: "The project … is 50.0 GB (53,687,091,200 bytes), more than
        the limit of 1.0 GB (1,073,741,824 bytes) for projects, so it was not read."), there is
        no memory for it, or it is not readable XML ("The template … is not readable XML: the
        text is not valid UTF-8 (at byte 40).", say). A save of it that was cut short as it
        wrote into it, whose whole copy counts (FileReplacement::findInterruptedSave), fails it
        naming the copy, unless it is read `asItIs` (the user chose to open the file as it is). */
    DocumentResult readDocument (const juce::File& file, const juce::String& kind,
                                 Velmora::Platform::Reading reading = Velmora::Platform::Reading::document);

    /** Writes the project as XML. Fails, leaving any existing file untouched, when the tree is
        not a project root or the file cannot be written. */
    juce::Result save (const juce::ValueTree& project, const juce::File& file);

    /** Writes any tree (XML with a declaration, or the framework's binary form) to a temporary
        file beside `file`, checks that all of it reached the disk (a full device may take part
        of a write without an error), then renames it over `file`. The old file stays whole
        unless the new one was written completely. Refuses a target that exists but is not a
        regular file (a device, a folder), which the rename would replace. XML is written by
        `SafeXml::writeTree`: a text the reader would not give back (not valid UTF-8, a
        control character, a name that is no XML name) is refused before anything is written,
        with the element and attribute that hold it named, and so is a text larger than the
        reader of its `kind` reads (a project, a template), with its size, the limit and what
        to do. What the replacement did beside the file first (FileReplacement::StagedFile::getNotes)
        is added to `notes`, where given. */
    juce::Result writeTree (const juce::ValueTree& tree, const juce::File& file, bool asXml,
                            const Velmora::FileSizeLimits::Kind& kind = Velmora::FileSizeLimits::projectFiles,
                            juce::StringArray* notes = nullptr);

    /** Reads a project file: `readDocument`, then the root must be VELMORA_STATE holding an
        INSTRUMENT. */
    LoadResult load (const juce::File& file, Velmora::Platform::Reading reading = Velmora::Platform::Reading::document);

    /** Reads a project from XML text; `sourceName` names the source in error messages. */
    LoadResult parse (const juce::String& xmlText, const juce::String& sourceName = "project");

    /** Reads a project from the bytes of a project file, as `load` does. */
    LoadResult parse (const void* data, size_t sizeInBytes, const juce::String& sourceName);
}
