// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleBrowser/SampleLibrary.h"

#include "Parameters/Identifiers.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"

#include <functional>

namespace SampleLibrary
{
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
        static const char* const byIndex[] = { "Drums", "Instruments", "Loops", "One Shots", "Foley", "Effects" };

        if (categoryIndex >= 1 && categoryIndex <= 6)
            return root.getChildFile (byIndex[categoryIndex - 1]);

        return root;
    }

    int categoryIndexOf (const juce::File& root, const juce::File& folder)
    {
        for (const int index : { 4, 3, 5, 6 })
            if (folder == getCategoryFolder (root, index))
                return index;

        return 0;
    }

    bool isAudioFile (const juce::File& file)
    {
        static const juce::StringArray extensions { ".wav", ".mp3", ".flac", ".ogg", ".aiff", ".aif" };
        return extensions.contains (file.getFileExtension().toLowerCase());
    }

    juce::Array<juce::File> listAudioFiles (const juce::File& folder)
    {
        juce::Array<juce::File> result;

        if (! folder.isDirectory())
            return result;

        auto children = Velmora::Platform::listFolder (folder, juce::File::findFiles);
        std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

        for (const auto& child : children)
            if (Velmora::Platform::isRegularFile (child) && isAudioFile (child))
                result.add (child);

        return result;
    }

    bool isInsideLibrary (const juce::File& root, const juce::File& file)
    {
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

    juce::Array<juce::File> importFiles (const juce::Array<juce::File>& files, const juce::File& targetFolder)
    {
        juce::Array<juce::File> imported;

        if (files.isEmpty())
            return imported;

        targetFolder.createDirectory();

        for (const auto& file : files)
        {
            if (! Velmora::Platform::isRegularFile (file) || ! isAudioFile (file))
                continue;

            const auto destination = nonexistentChildFile (targetFolder, file.getFileNameWithoutExtension(),
                                                           file.getFileExtension());

            if (Velmora::Platform::copyRegularFile (file, destination))
                imported.add (destination);
        }

        return imported;
    }

    juce::File childFile (const juce::File& folder, const juce::String& name)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
    }

    juce::File nonexistentChildFile (const juce::File& folder, const juce::String& stem, const juce::String& extension)
    {
        auto candidate = childFile (folder, stem + extension);

        if (! candidate.exists())
            return candidate;

        // The framework's rule: a name ending in "(n)" counts on in brackets; a name ending in
        // a digit gets "_" before the number, so "Piano_C3" becomes "Piano_C3_2", never the
        // "Piano_C32" that reads as another note.
        auto prefix = stem;
        int number = 1;
        bool inBrackets = false;

        if (prefix.trim().endsWithChar (')'))
        {
            inBrackets = true;
            const auto open = prefix.lastIndexOfChar ('(');
            const auto close = prefix.lastIndexOfChar (')');

            if (open > 0 && close > open && prefix.substring (open + 1, close).containsOnly ("0123456789"))
            {
                number = prefix.substring (open + 1, close).getIntValue();
                prefix = prefix.substring (0, open);
            }
        }

        const auto endsInDigit = [] (const juce::String& text) { return juce::CharacterFunctions::isDigit (text.getLastCharacter()); };
        const auto longest = Velmora::Platform::getLongestNameIn (folder);

        do
        {
            ++number;
            const auto numbered = inBrackets ? "(" + juce::String (number) + ")" : juce::String (number);
            const auto fixedBytes = numbered.getNumBytesAsUTF8() + extension.getNumBytesAsUTF8();
            juce::String separator (! inBrackets && endsInDigit (prefix) ? "_" : "");
            auto kept = prefix;

            // A name as long as the folder takes: the stem gives up its last whole characters
            // for the number, which then follows a "_", so the cut text and the number never
            // read as one word or note name ("Piano_C3" cut short never becomes "Piano_C2").
            if (kept.getNumBytesAsUTF8() + separator.getNumBytesAsUTF8() + fixedBytes > longest)
            {
                separator = inBrackets ? "" : "_";
                const auto reserved = fixedBytes + separator.getNumBytesAsUTF8();
                kept = Velmora::Platform::firstBytesOf (prefix, longest > reserved ? longest - reserved : 0);
            }

            candidate = childFile (folder, kept + separator + numbered + extension);
        }
        while (candidate.exists());

        return candidate;
    }

    juce::StringArray samplesUsing (const juce::ValueTree& project, const juce::File& fileOrFolder)
    {
        juce::StringArray users;

        const std::function<void (const juce::ValueTree&, const juce::String&, const juce::String&)> visit =
            [&] (const juce::ValueTree& node, const juce::String& preset, const juce::String& layer)
        {
            for (const auto& child : node)
            {
                if (child.hasType (IDs::SAMPLE))
                {
                    const auto stored = child[IDs::sampleFilePath].toString();
                    const juce::File file (Velmora::Platform::normaliseStoredPath (stored));

                    if (stored.isEmpty() || ! juce::File::isAbsolutePath (file.getFullPathName())
                        || (file != fileOrFolder && ! file.isAChildOf (fileOrFolder)))
                        continue;

                    auto name = child[IDs::sampleName].toString();

                    if (name.isEmpty())
                        name = file.getFileNameWithoutExtension();

                    users.addIfNotAlreadyThere (name + " (" + preset + ", " + layer + ")");
                }
                else
                {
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
        if (name.isEmpty() || name.containsAnyOf ("/\\") || name.contains (".."))
            return juce::Result::fail (invalidNameMessage);

        return juce::Result::ok();
    }
}
