// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleBrowser/SampleLibrary.h"

#include "Parameters/Identifiers.h"
#include "Utils/FolderListing.h"
#include "Utils/FreeNameCopy.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

#include <functional>

namespace SampleLibrary
{
    // Holds the file rules of the sample folder: where it lies, what counts as audio, how files
    // are listed and copied in, and which typed names are accepted. The functions keep no changing
    // state; root and folder are passed in, so nothing here follows what the panel shows. A typed
    // name goes through checkEntryName before childFile, which joins it to the folder as it
    // stands. samplesUsing is the one function that reads the project instead of the disk.
    const char* const invalidNameMessage = "A name must not be empty and must not contain \"/\", \"\\\" or \"..\".";

    const juce::StringArray& categoryFolderNames()
    {
        static const juce::StringArray names { "One Shots", "Loops", "Effects", "Foley", "Drums", "Instruments" };
        return names;
    }

    juce::File getLibraryRoot()
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                   .getChildFile ("Velmora").getChildFile ("GuiAssets").getChildFile ("Samples");
    }

    void createLibraryFolders (const juce::File& root)
    {
        root.createDirectory();

        for (const auto& name : categoryFolderNames())
            root.getChildFile (name).createDirectory();
    }

    juce::File getCategoryFolder (const juce::File& root, int categoryIndex)
    {
        // Ordered by category index, not in the creation order of categoryFolderNames: index 4
        // reads byIndex[3], "One Shots", which comes first in the other list.
        static const char* const byIndex[] = { "Drums", "Instruments", "Loops", "One Shots", "Foley", "Effects" };

        if (categoryIndex >= 1 && categoryIndex <= 6)
            return root.getChildFile (byIndex[categoryIndex - 1]);

        return root;
    }

    int categoryIndexOf (const juce::File& root, const juce::File& folder)
    {
        // The folder must be the category folder itself: a subfolder of Loops gives 0, not 3.
        for (const int index : { 4, 3, 5, 6 })
            if (folder == getCategoryFolder (root, index))
                return index;

        return 0;
    }

    bool isAudioFile (const juce::File& file)
    {
        static const juce::StringArray extensions { ".wav", ".mp3", ".flac", ".ogg", ".aiff", ".aif" };
        // getFileExtension keeps the dot, so "Kick.WAV" becomes ".wav" and matches.
        return extensions.contains (file.getFileExtension().toLowerCase());
    }

    juce::Array<juce::File> listAudioFiles (const juce::File& folder)
    {
        juce::Array<juce::File> result;

        // A folder that is missing gives an empty list, not an error.
        if (! folder.isDirectory())
            return result;

        auto children = Velmora::Platform::listFolder (folder, juce::File::findFiles);
        // The files share one folder, so the names alone decide the order.
        std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

        for (const auto& child : children)
            if (Velmora::Platform::isRegularFile (child) && isAudioFile (child))
                result.add (child);

        return result;
    }

    bool isInsideLibrary (const juce::File& root, const juce::File& file)
    {
        // isAChildOf is true at any depth but false for the folder itself, so the root needs its
        // own comparison.
        return file == root || file.isAChildOf (root);
    }

    juce::String pathLabelText (const juce::File& root, const juce::File& folder)
    {
        if (! folder.isDirectory())
            return {};

        if (folder == root)
            return "Samples";

        if (folder.isAChildOf (root))
            return "Samples / " + folder.getRelativePathFrom (root);

        return folder.getFullPathName();
    }

    juce::Array<juce::File> importFiles (const juce::Array<juce::File>& files, const juce::File& targetFolder, juce::StringArray* whyNot)
    {
        juce::Array<juce::File> imported;

        // Returning here keeps an empty import from creating the target folder.
        if (files.isEmpty())
            return imported;

        targetFolder.createDirectory();

        for (const auto& file : files)
        {
            // Entries skipped here leave no line in whyNot, which holds copy failures only.
            if (! Velmora::Platform::isRegularFile (file) || ! isAudioFile (file))
                continue;

            // A new file at a name nothing else has, never written through a link another
            // account may have put in the folder.
            if (const auto copy = Velmora::Platform::copyToFreeName (file, targetFolder); copy.result.wasOk())
                imported.add (copy.copy);
            else if (whyNot != nullptr)
                whyNot->add (copy.result.getErrorMessage());
        }

        return imported;
    }

    juce::File childFile (const juce::File& folder, const juce::String& name)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
    }

    juce::File nonexistentChildFile (const juce::File& folder, const juce::String& stem, const juce::String& extension)
    {
        return Velmora::Platform::freeChildFile (folder, stem, extension);
    }

    juce::StringArray samplesUsing (const juce::ValueTree& project, const juce::File& fileOrFolder)
    {
        juce::StringArray users;

        // A std::function, because the lambda calls itself for the nodes below. It captures by
        // reference and is used only while this function runs.
        const std::function<void (const juce::ValueTree&, const juce::String&, const juce::String&)> visit =
            [&] (const juce::ValueTree& node, const juce::String& preset, const juce::String& layer)
        {
            for (const auto& child : node)
            {
                if (child.hasType (IDs::SAMPLE))
                {
                    const auto stored = child[IDs::sampleFilePath].toString();
                    const juce::File file (Velmora::Platform::normaliseStoredPath (stored));

                    // A given file matches itself; a given folder matches files at any depth below
                    // it.
                    if (stored.isEmpty() || ! juce::File::isAbsolutePath (file.getFullPathName())
                        || (file != fileOrFolder && ! file.isAChildOf (fileOrFolder)))
                        continue;

                    auto name = child[IDs::sampleName].toString();

                    if (name.isEmpty())
                        name = file.getFileNameWithoutExtension();

                    // Two samples with the same name, preset and layer share one line, such as
                    // "Kick (Grand, Soft)".
                    users.addIfNotAlreadyThere (name + " (" + preset + ", " + layer + ")");
                }
                else
                {
                    // A PRESET or LAYER node replaces the name for its own subtree only, so
                    // siblings do not inherit it; other nodes pass both names on unchanged.
                    visit (child,
                           child.hasType (IDs::PRESET) ? child[IDs::presetName].toString() : preset,
                           child.hasType (IDs::LAYER) ? child[IDs::layerName].toString() : layer);
                }
            }
        };

        visit (project, {}, {});
        return users;
    }

    juce::Result checkEntryName (const juce::String& name)
    {
        // Both separators are refused on every platform, and ".." anywhere in the name, so
        // "Take..2" fails too.
        if (name.isEmpty() || name.containsAnyOf ("/\\") || name.contains (".."))
            return juce::Result::fail (invalidNameMessage);

        return juce::Result::ok();
    }
}
