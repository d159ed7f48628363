// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ProjectFile.h"

#include "Parameters/Identifiers.h"
#include "Utils/FileReplacement.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/RegularFile.h"
#include "Utils/SafeXml.h"
#include "Utils/SafeXmlWriter.h"

#include <new>

namespace ProjectFile
{
namespace
{
LoadResult failure (const juce::String& message)
{
    LoadResult loaded;
    loaded.result = juce::Result::fail (message);
    return loaded;
}

// The framework's converter asserts on text content; a project has none, so stray text in a
// hand-edited file is skipped instead.
juce::ValueTree toTree (const juce::XmlElement& element)
{
    juce::ValueTree tree (element.getTagName());

    for (int i = 0; i < element.getNumAttributes(); ++i)
        tree.setProperty (element.getAttributeName (i), element.getAttributeValue (i), nullptr);

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (toTree (*child), nullptr);

    return tree;
}

DocumentResult documentOf (SafeXml::Parsed parsed, const juce::String& kind, const juce::String& sourceName)
{
    DocumentResult document;

    if (parsed.outOfMemory)
    {
        document.result = juce::Result::fail ("The " + kind + " " + sourceName + " could not be read: there is not enough memory for it.");
        return document;
    }

    if (parsed.failed())
    {
        const auto& why = parsed.error;
        document.result = juce::Result::fail ("The " + kind + " " + sourceName + " is not readable XML"
                                              + (why.isNotEmpty() ? ": " + why : juce::String()) + ".");
        return document;
    }

    document.element = std::move (parsed.element);
    return document;
}

LoadResult projectOf (const DocumentResult& document, const juce::String& sourceName)
{
    if (document.result.failed())
        return failure (document.result.getErrorMessage());

    const auto& xml = document.element;

    if (! xml->hasTagName (IDs::VELMORA_STATE.toString()))
        return failure ("The file " + sourceName + " is not a Velmora project (its root element is "
                        + xml->getTagName() + ", not " + IDs::VELMORA_STATE.toString() + ").");

    if (xml->getChildByName (IDs::INSTRUMENT.toString()) == nullptr)
        return failure ("The project " + sourceName + " holds no " + IDs::INSTRUMENT.toString() + ".");

    try
    {
        LoadResult loaded;
        loaded.tree = toTree (*xml);
        return loaded;
    }
    catch (const std::bad_alloc&)
    {
        return failure ("The project " + sourceName + " could not be read: there is not enough memory for it.");
    }
}
}

juce::Result writeTree (const juce::ValueTree& tree, const juce::File& file, bool asXml, const Velmora::FileSizeLimits::Kind& kind,
                        juce::StringArray* notes)
{
    // XML is checked and read back by the reader that opens it again before it replaces the
    // old file: a name that is no XML name (an image named "Knob 1"), a control character, a
    // text that is not UTF-8 or a file larger than that reader reads would otherwise leave a
    // file that never opens again, in place of one that did.
    if (asXml)
        return SafeXml::writeTree (tree, file, kind, notes);

    if (! tree.isValid())
        return juce::Result::fail ("There is nothing to write to " + file.getFullPathName() + ".");

    juce::MemoryOutputStream content;
    tree.writeToStream (content);
    return Velmora::FileReplacement::replace (file, content.getData(), content.getDataSize(), notes);
}

juce::Result save (const juce::ValueTree& project, const juce::File& file)
{
    if (! project.hasType (IDs::VELMORA_STATE))
        return juce::Result::fail ("Only a " + IDs::VELMORA_STATE.toString() + " tree can be saved as a project.");

    return writeTree (project, file, true);
}

DocumentResult readDocument (const juce::File& file, const juce::String& kind, Velmora::Platform::Reading reading)
{
    const auto name = file.getFullPathName();
    DocumentResult document;

    // What is opened is judged, and everything below reads that file: a named pipe put in its
    // place is a file that is not there, never one waited on. A file larger than any project
    // is refused by its size before a byte of it is read.
    auto whole = Velmora::Platform::readWholeFile (file, Velmora::FileSizeLimits::project, reading);

    if (! whole.wasRead())
        document.result = juce::Result::fail ("The " + kind + " " + name + " " + whole.describeFailure (kind + "s") + ".");
    else if (whole.bytes.isEmpty())
        document.result = juce::Result::fail ("The " + kind + " " + name + " is empty.");

    if (document.result.failed())
        return document;

    // Never a document that makes the reader open other files (a DOCTYPE may name some), and
    // bytes that are not UTF-8 or nest too deep are refused before any tree is built. The
    // bytes go as soon as the reader has its copy: a large project is not held three times.
    return documentOf (SafeXml::parse (std::move (whole.bytes)), kind, name);
}

LoadResult load (const juce::File& file, Velmora::Platform::Reading reading)
{
    return projectOf (readDocument (file, "project", reading), file.getFullPathName());
}

LoadResult parse (const void* data, size_t sizeInBytes, const juce::String& sourceName)
{
    return projectOf (documentOf (SafeXml::parse (data, sizeInBytes), "project", sourceName), sourceName);
}

LoadResult parse (const juce::String& xmlText, const juce::String& sourceName)
{
    if (xmlText.trim().isEmpty())
        return failure ("The project " + sourceName + " is empty.");

    return projectOf (documentOf (SafeXml::parse (xmlText), "project", sourceName), sourceName);
}
}
