// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/ProjectFileIO.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Utils/RealPath.h"
#include "Utils/SafeXml.h"
#include "Utils/Utf8.h"

namespace ProjectFileIO
{
namespace
{
    // Holds the conversions between project trees and files that opening, saving and importing
    // share. A file's root element is read first and mapped to a FileKind, so that a caller can
    // choose between loading, a warning and an error; writing and loading themselves are handed to
    // ProjectFile. The functions keep no state, and tree changes bypass undo. This helper walks
    // down to each SAMPLE and does not look below one; its by-value `node` still refers to the
    // shared tree.
    void resetSamplesBelow (juce::ValueTree node)
    {
        for (auto child : node)
        {
            if (child.hasType (IDs::SAMPLE))
            {
                child.setProperty (IDs::hasBeenCopied, false, nullptr);
                child.setProperty (IDs::sampleIsEncrypted, false, nullptr);
                child.setProperty (IDs::sampleEncryptionKey, "none", nullptr);
            }
            else
            {
                resetSamplesBelow (child);
            }
        }
    }
}

juce::String readRootType (const juce::File& file)
{
    // Checked before parsing, so that a folder, a device or an empty file gives the empty name
    // that kindOfRootType() calls unreadable.
    if (! Velmora::Platform::isRegularFile (file) || file.getSize() == 0)
        return {};

    // Never a document that names other files to read, nor one that is not valid UTF-8.
    const auto parsed = SafeXml::parseFile (file);
    return parsed.failed() ? juce::String() : parsed.element->getTagName();
}

FileKind readFileKind (const juce::File& file)
{
    return kindOfRootType (readRootType (file));
}

FileKind kindOfRootType (const juce::String& root)
{
    if (root.isEmpty())
        return FileKind::unreadable;

    if (root == IDs::VELMORA_STATE.toString())
        return FileKind::project;

    return root == "STATE" ? FileKind::oldProject : FileKind::other;
}

juce::Result writeTree (const juce::ValueTree& tree, const juce::File& file, bool asXml, const Velmora::FileSizeLimits::Kind& kind,
                        juce::StringArray* notes)
{
    return ProjectFile::writeTree (tree, file, asXml, kind, notes);
}

bool saveValueTree (const juce::ValueTree& tree, const juce::File& file, bool asXml)
{
    // Leaves `kind` at its default, the project file limit, and drops the reason for a failure;
    // callers that must explain one use writeTree().
    return writeTree (tree, file, asXml).wasOk();
}

juce::ValueTree loadInstrumentFromDisk (const juce::File& file)
{
    return ProjectFile::load (file).tree;
}

juce::String encodeEula (const juce::String& text)
{
    juce::MemoryBlock bytes;
    // "abc" is stored as four bytes, 61 62 63 00, which gives "YWJjAA==" in Base64.
    bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1); // with its terminating zero
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

juce::String decodeEula (const juce::String& stored)
{
    juce::MemoryOutputStream bytes;

    if (! juce::Base64::convertFromBase64 (bytes, stored))
        return {};

    // The text ends at its zero byte; bytes that are not UTF-8 are no text the import stored.
    return Velmora::Utf8::decode (static_cast<const char*> (bytes.getData()), bytes.getDataSize()).value_or (juce::String());
}

juce::File templateFileFor (const juce::File& chosen)
{
    static const juce::String extension (".vlmraTemplate");

    // The comparison is case-sensitive, so "Face.VLMRATEMPLATE" becomes "Face.vlmraTemplate". The
    // last extension is swapped, not kept: "Face.xml" also becomes "Face.vlmraTemplate".
    if (chosen.getFileExtension() == extension)
        return chosen;

    return chosen.withFileExtension (extension);
}

void resetSampleKeyFields (juce::ValueTree& project)
{
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);

    // Without an INSTRUMENT nothing is reset, the samples elsewhere in the tree included.
    if (! instrument.isValid())
        return;

    instrument.setProperty (IDs::encryptedSamples, false, nullptr);

    // The whole tree: the base copies an expansion keeps hold samples too.
    resetSamplesBelow (project);
}

juce::ValueTree makeNewProject()
{
    return createBlankAppState();
}

juce::ValueTree makeClosedProject()
{
    return createEmptyAppState();
}

void replaceContents (juce::ValueTree& target, const juce::ValueTree& source)
{
    // Copies into the tree `target` already refers to, so other handles to it see the new content.
    // Assigning a ValueTree would only point that one handle at another tree.
    target.copyPropertiesAndChildrenFrom (source, nullptr);
}
}
