// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/SampleFileSearch.h"

#include "Parameters/EncryptedSampleCopy.h"
#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VLog.h"
#include "Parameters/WrapperSupport.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

namespace SampleFileSearch
{
namespace
{
    namespace Platform = Velmora::Platform;

    // Locates the audio file of a SAMPLE node by trying places in a fixed order and stopping at
    // the first regular file. The nearest INSTRUMENT ancestor supplies the company and instrument
    // names from which the folders are built. A node marked as copied is looked up in the copy
    // folder first, and an enciphered one goes through the caller's decipher function and ends the
    // search there. Otherwise the stored path is tried, then its bare file name in one folder
    // after another. When nothing is found, the stored path itself is returned, so callers must
    // check that the file exists.
    struct Owner
    {
        juce::String company, instrument;
    };

    // Walks up from the parent, so the nearest INSTRUMENT wins. A node outside any instrument
    // gives empty names and a warning; the search still goes on with them.
    Owner findOwner (const juce::ValueTree& sample)
    {
        for (auto node = sample.getParent(); node.isValid(); node = node.getParent())
            if (node.hasType (IDs::INSTRUMENT))
                return { TreeValues::getString (node, IDs::companyName), TreeValues::getString (node, IDs::instrumentName) };

        VLog::log ("No parent with type " + IDs::INSTRUMENT.toString() + " found!", VLog::Level::Warning);
        return {};
    }

    // Gives an invalid file both when nothing has that name and when the name belongs to a folder,
    // so callers need only compare with juce::File().
    juce::File existingChild (const juce::File& folder, const juce::String& name)
    {
        const auto child = Platform::findChildIgnoringCase (folder, name);
        return Velmora::Platform::isRegularFile (child) ? child : juce::File();
    }

    /** The child named exactly, for messages about a file that was not found. */
    juce::File expectedChild (const juce::File& folder, const juce::String& name)
    {
        return folder == juce::File() ? juce::File() : folder.getChildFile (name);
    }

    /** The folder names above the stored file: its parent and, when that parent is a
        "Samples" folder, the expansion folder above it. */
    juce::String expansionNameOf (const juce::String& storedPath)
    {
        // For /Lib/Brass/Samples/Kick.wav the parts are Lib, Brass, Samples and Kick.wav: the
        // second from the end is "Samples", so the third from the end, Brass, is the expansion.
        const auto parts = juce::StringArray::fromTokens (Platform::normaliseStoredPath (storedPath), "/", "");
        juce::StringArray names;

        // A doubled slash gives an empty part, which would shift the positions counted from the
        // end.
        for (const auto& part : parts)
            if (part.isNotEmpty())
                names.add (part);

        if (names.size() < 3 || ! names[names.size() - 2].equalsIgnoreCase ("Samples"))
            return {};

        // A name that could leave the expansions folder ("..") is no expansion name.
        const auto& expansion = names[names.size() - 3];
        return FileUtil::checkFolderName (expansion).wasOk() ? expansion : juce::String();
    }

    // Looks in the named expansion's Samples folder first, which avoids listing the whole root,
    // and lists everything below the root only when that fails. An empty `expansion` skips the
    // first step.
    juce::File searchExpansionRoot (const juce::File& root, const juce::String& expansion, const juce::String& fileName)
    {
        if (! root.isDirectory())
            return {};

        if (expansion.isNotEmpty())
        {
            const auto samples = Platform::findChildIgnoringCase (Platform::findChildIgnoringCase (root, expansion), "Samples");

            if (auto direct = existingChild (samples, fileName); direct != juce::File())
                return direct;
        }

        // Listed whole and compared literally: a stored name must never act as a wildcard.
        for (const auto& file : Platform::findFilesRecursively (root, "*"))
        {
            if (! file.getFileName().equalsIgnoreCase (fileName))
                continue;

            const auto parent = file.getParentDirectory();

            // The file must lie directly in a Samples folder. With a known expansion the folder
            // above must also bear its name, in the same case; without one, the first match in
            // listing order is taken.
            if (parent.getFileName().equalsIgnoreCase ("Samples")
                && (expansion.isEmpty() || parent.getParentDirectory().getFileName() == expansion))
                return file;
        }

        return {};
    }

    juce::File searchExpansions (const Owner& owner, const juce::String& storedPath, const juce::String& fileName)
    {
        const auto expansion = expansionNameOf (storedPath);
        const auto shipped = FileUtil::getExpansionsFolder (owner.company, owner.instrument);

        if (auto found = searchExpansionRoot (shipped, expansion, fileName); found != juce::File())
            return found;

        // Where both folders are the same, a second walk could find nothing new.
        if (const auto user = FileUtil::getUserExpansionsFolder (owner.company, owner.instrument); user != shipped)
            return searchExpansionRoot (user, expansion, fileName);

        return {};
    }

    /** The folder child when it is a file, else the first file of that name below the folder. */
    juce::File searchBelow (const juce::File& folder, const juce::String& fileName)
    {
        if (! folder.isDirectory())
            return {};

        if (auto direct = existingChild (folder, fileName); direct != juce::File())
            return direct;

        return Platform::findFileRecursivelyIgnoringCase (folder, fileName);
    }

    // Looks only in the instrument's copy folder. `isTemporary` is written only for an enciphered
    // sample, so the caller must set it to false beforehand.
    juce::File findCopy (const juce::ValueTree& sample, const Owner& owner, const Decipher& decipher, bool& isTemporary)
    {
        const auto copyFolder = FileUtil::getPluginSamplesFolder (owner.company, owner.instrument);
        VLog::log ("Current samples folder is: " + copyFolder.getFullPathName());

        // The stored name may only name a file inside the copy folder.
        const auto name = Platform::fileNameOfStoredPath (TreeValues::getString (sample, IDs::sampleName));
        // Split at the first dot, not the last: Kick.v2.wav has the stem Kick and its plain copy
        // is Kick_cpy.v2.wav. A name without a dot just gets _cpy at its end.
        const auto stem = name.upToFirstOccurrenceOf (".", false, false);

        if (TreeValues::getBool (sample, IDs::sampleIsEncrypted))
        {
            const auto encryptedName = EncryptedSampleCopy::copyNameFor (name);
            auto encrypted = existingChild (copyFolder, encryptedName);

            if (encrypted == juce::File())
            {
                // The expected path replaces the invalid file so that the log line, and the
                // decipher function called next, can name what is missing.
                encrypted = expectedChild (copyFolder, encryptedName);
                VLog::log ("Encrypted sample does not exist at: " + encrypted.getFullPathName(), VLog::Level::Error);
            }

            // The key is handed on, never written anywhere.
            const auto copy = decipher (encrypted, TreeValues::getString (sample, IDs::sampleEncryptionKey),
                                        TreeValues::getString (sample, IDs::sampleFileExtension));
            // A copy that could not be made is not reported as temporary, so nobody is asked to
            // delete a file that is not there.
            isTemporary = Velmora::Platform::isRegularFile (copy);
            return copy;
        }

        const auto copyName = stem + "_cpy" + name.fromFirstOccurrenceOf (".", true, false);

        if (auto copy = existingChild (copyFolder, copyName); copy != juce::File())
            return copy;

        VLog::log ("File " + expectedChild (copyFolder, copyName).getFullPathName()
                       + " does not exist! Falling back to smart discovery...",
                   VLog::Level::Warning);
        return {};
    }
}

SampleParameters::ResolvedFile resolve (const juce::ValueTree& sample, const Decipher& decipher)
{
    const auto owner = findOwner (sample);
    const auto storedPath = TreeValues::getString (sample, IDs::sampleFilePath);

    if (TreeValues::getBool (sample, IDs::hasBeenCopied))
    {
        bool isTemporary = false;
        auto copy = findCopy (sample, owner, decipher, isTemporary);

        // An enciphered sample ends the search here, whether or not its copy was there.
        if (TreeValues::getBool (sample, IDs::sampleIsEncrypted) || copy != juce::File())
            return { copy, isTemporary };
    }

    // A plain copy that was not found does not end the search: the sample's original place is
    // tried next.
    if (auto stored = Platform::resolveStoredPath (storedPath); Velmora::Platform::isRegularFile (stored))
        return { stored };

    const auto fileName = Platform::fileNameOfStoredPath (storedPath);

    if (fileName.isNotEmpty())
    {
        // Each rule runs only when the ones before it found nothing, which keeps the recursive
        // folder walks from running needlessly. The order decides which file wins when several
        // places hold the same name.
        const std::function<juce::File()> rules[] = {
            [&] { return searchExpansions (owner, storedPath, fileName); },
            [&] { return searchBelow (FileUtil::getSamplesFile(), fileName); },
            [&] { return Platform::findFileRecursivelyIgnoringCase (
                      Platform::getFolder (Platform::Folder::userDocuments).getChildFile ("Velmora"), fileName); },
            [&] { return existingChild (FileUtil::getPluginSamplesFolder (owner.company, owner.instrument), fileName); },
            [&] { return existingChild (Platform::getExecutableFile().getParentDirectory(), fileName); },
        };

        for (const auto& rule : rules)
            if (auto found = rule(); Velmora::Platform::isRegularFile (found))
                return { found };
    }

    // This file may not exist; it still tells the caller which path the sample was stored with.
    return { WrapperSupport::fileFromStoredPath (storedPath) };
}
}
