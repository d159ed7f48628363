// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleBrowser/SampleLibrary.h"

#include "Utils/Platform.h"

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

        auto children = folder.findChildFiles (juce::File::findFiles, false, "*");
        std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

        for (const auto& child : children)
            if (child.existsAsFile() && isAudioFile (child))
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
            if (! file.existsAsFile() || ! isAudioFile (file))
                continue;

            const auto destination = nonexistentChildFile (targetFolder, file.getFileNameWithoutExtension(),
                                                           file.getFileExtension());

            if (file.copyFileTo (destination))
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

        for (int number = 2; candidate.exists(); ++number)
            candidate = childFile (folder, stem + juce::String (number) + extension);

        return candidate;
    }

    juce::Result checkEntryName (const juce::String& name)
    {
        if (name.isEmpty() || name.containsAnyOf ("/\\") || name.contains (".."))
            return juce::Result::fail (invalidNameMessage);

        return juce::Result::ok();
    }
}
