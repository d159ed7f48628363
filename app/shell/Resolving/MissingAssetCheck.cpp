// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Resolving/MissingAssetCheck.h"

#include "shell/Resolving/FileNameIndex.h"
#include "shell/Resolving/SampleResolver.h"

#include "Parameters/Identifiers.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

namespace MissingAssetCheck
{
namespace
{
    // Points broken image paths of the GUI's direct children at files that exist. A first pass
    // tries the assets folder and keeps what it cannot mend as Records; a second indexes the image
    // files near the project, learns one moved-folder change from the first record the index can
    // find, and relocates the records with it. The second pass is skipped when no record is left
    // or there is no project folder. A Record's element shares its node with the project, so
    // setting a property there changes the project.
    struct Record
    {
        juce::ValueTree element;
        juce::Identifier property;
        juce::String path;
    };

    juce::Identifier imagePropertyOf (const juce::ValueTree& element)
    {
        if (element.hasType (IDs::KNOB) || element.hasType (IDs::VUMETER) || element.hasType (IDs::FADER))
            return IDs::stripImagePath;

        if (element.hasType (IDs::STATICIMAGE))
            return IDs::staticImagePath;

        return {};
    }

    bool pathNamesSomething (const juce::String& path)
    {
        // A relative path counts as naming nothing; juce::File expects an absolute one, so that is
        // tested first.
        return juce::File::isAbsolutePath (path) && juce::File (path).exists();
    }

    bool isImageFile (const juce::File& file)
    {
        static const juce::StringArray extensions { ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".svg" };
        return extensions.contains (file.getFileExtension(), true);
    }
}

bool run (juce::ValueTree& project, const juce::File& assetsFolder, const juce::File& projectFolder)
{
    auto gui = project.getChildWithName (IDs::GUI);

    if (! gui.isValid())
        return false;

    std::vector<Record> records;

    for (auto element : gui)
    {
        const auto property = imagePropertyOf (element);

        if (property.isNull())
            continue;

        const auto path = element.getProperty (property).toString();

        if (path.isEmpty() || pathNamesSomething (path))
            continue;

        const auto name = Velmora::Platform::fileNameOfStoredPath (path);

        // With an empty name getChildFile would give the assets folder itself, hence the test on
        // the name.
        if (const auto inAssets = assetsFolder.getChildFile (name); name.isNotEmpty() && Velmora::Platform::isRegularFile (inAssets))
            element.setProperty (property, inAssets.getFullPathName(), nullptr);
        else
            records.push_back ({ element, property, path });
    }

    // Covers two cases: no records gives false, records without a folder to search gives true.
    if (records.empty() || ! projectFolder.isDirectory())
        return ! records.empty();

    FileNameIndex index;

    for (const auto& file : SampleResolver::collectNear (projectFolder, isImageFile, {}, {}))
        index.add (file);

    FileNameIndex::PathChange change;

    for (const auto& record : records)
    {
        if (const auto found = index.find (record.path); found != juce::File())
        {
            change = FileNameIndex::detectPathChange (record.path, found.getFullPathName());
            break;
        }
    }

    auto anyStillMissing = false;

    for (auto& record : records)
    {
        if (const auto now = index.relocate (change, record.path); now.isNotEmpty())
            record.element.setProperty (record.property, now, nullptr);
        else
            anyStillMissing = true;
    }

    return anyStillMissing;
}
}
