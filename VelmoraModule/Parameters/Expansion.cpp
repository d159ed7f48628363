// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Expansion.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Utils/FolderListing.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"
#include "Utils/SafeXml.h"
#include "Utils/SafeXmlWriter.h"

#include <algorithm>

namespace
{
    // Loads, creates, lists and deletes expansion packs, which live on disk as folders with a
    // metadata file. Loading turns that file into a tree and copies its properties into fields;
    // creation validates the texts and the folder name first, then makes the folders and writes
    // the metadata last. The manager owns the loaded packs in one array, filled by a rescan of the
    // root or by a successful creation, and the selection and older project records address packs
    // by their position in it. Listeners are called after the array has changed, so they see the
    // new contents.
    juce::String folderNameFor (const juce::String& packName)
    {
        auto folderName = packName;

        // One underscore per character, so the length stays the same: "Bass: Vol 1" becomes
        // "Bass__Vol_1".
        for (const auto c : juce::String (" /\\:*?\"<>|"))
            folderName = folderName.replaceCharacter (c, '_');

        return folderName;
    }

    // Stores the reason when the caller passed a string and hands back the invalid File that
    // createExpansionFolder returns on failure, so a refusal there is a single return statement.
    juce::File refuse (juce::String* errorMessage, const juce::String& reason)
    {
        if (errorMessage != nullptr)
            *errorMessage = reason;

        return {};
    }
}

//==============================================================================
bool Expansion::loadFromFolder (const juce::File& folder)
{
    // A path that is no directory fails before a field changes. The later failures keep the new
    // expansionFolder but leave the text fields and metadata as they were.
    if (! folder.isDirectory())
        return false;

    expansionFolder = folder;

    const auto metadataFile = folder.getChildFile (k_metadataFile);

    if (! Velmora::Platform::isRegularFile (metadataFile))
        return false;

    auto tree = SafeXml::readTree (metadataFile, Velmora::FileSizeLimits::settings);

    if (! tree.isValid())
        return false;

    metadata = tree;
    // The defaults apply when a property is absent, not when it is empty: a file without
    // attributes loads under its folder's name as version 1.0, while an empty name attribute gives
    // an empty name.
    name        = tree.getProperty (IDs::expansionName, folder.getFileName()).toString();
    author      = tree.getProperty (IDs::expansionAuthor, "").toString();
    version     = tree.getProperty (IDs::expansionVersion, "1.0").toString();
    description = tree.getProperty (IDs::expansionDescription, "").toString();
    uuid        = tree.getProperty (IDs::expansionUuid, "").toString();

    // The banner is optional. Without one bannerImage keeps its value, a null image in a fresh
    // object, and the load still succeeds.
    if (const auto banner = folder.getChildFile (k_bannerFile); Velmora::Platform::isRegularFile (banner))
        bannerImage = Velmora::Platform::loadImage (banner);

    loaded = true;
    return true;
}

juce::Array<juce::File> Expansion::getPresetFiles() const
{
    const auto presets = expansionFolder.getChildFile (k_presetsFolder);

    if (! presets.isDirectory())
        return {};

    // Packs are made on Windows, where "*.xml" also matches "Lead.XML".
    juce::Array<juce::File> files;

    // hasFileExtension ignores letter case, which is why the listing takes every file and the
    // extension is tested here instead of by a wildcard.
    for (const auto& file : Velmora::Platform::listFolder (presets, juce::File::findFiles))
        if (file.hasFileExtension (".xml"))
            files.add (file);

    // The order of a folder listing depends on the file system, so the files are sorted here.
    // Names that differ in case alone compare equal, and their order among themselves is not
    // fixed.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    return files;
}

std::vector<juce::ValueTree> Expansion::loadAllPresets() const
{
    // Files that do not parse are left out without a gap, so an index here need not match one in
    // getPresetFiles: if B of A, B, C is unreadable, index 1 is C.
    std::vector<juce::ValueTree> presets;

    for (const auto& file : getPresetFiles())
        if (auto tree = SafeXml::readTree (file, Velmora::FileSizeLimits::preset); tree.isValid())
            presets.push_back (std::move (tree));

    return presets;
}

bool Expansion::hasGUISkin() const
{
    // Looks at the disk on each call, so a skin added after loading is noticed. The file is not
    // opened, so a true result says nothing about its contents.
    return Velmora::Platform::isRegularFile (expansionFolder.getChildFile (k_guiFolder).getChildFile (k_guiSkinFile));
}

juce::File Expansion::createExpansionFolder (const juce::File& parent, const juce::String& packName,
                                             const juce::String& packAuthor, const juce::String& packVersion,
                                             const juce::String& packDescription, juce::String* errorMessage)
{
    juce::ValueTree tree (IDs::EXPANSION);
    tree.setProperty (IDs::expansionName, packName, nullptr);
    tree.setProperty (IDs::expansionAuthor, packAuthor, nullptr);
    tree.setProperty (IDs::expansionVersion, packVersion, nullptr);
    tree.setProperty (IDs::expansionDescription, packDescription, nullptr);
    // The UUID is what findRecordedExpansion matches first, so a project finds its pack again even
    // after the pack's position in the list has changed.
    tree.setProperty (IDs::expansionUuid, juce::Uuid().toString(), nullptr);

    // Before anything is made or any string work is done on the texts: metadata the pack's
    // reader would refuse (a text it would not give back, more than it reads) leaves no pack
    // behind.
    const auto xml = tree.createXml();

    if (const auto checked = SafeXml::checkWritable (*xml, Velmora::FileSizeLimits::expansionMetadata); checked.failed())
        return refuse (errorMessage, "Cannot create the expansion: " + checked.getErrorMessage() + ". Nothing was written.");

    const auto folderName = folderNameFor (packName);

    // Spaces are underscores by now, so a name of two spaces passes this test as "__", while an
    // empty name, "." and ".." are refused.
    if (const auto check = FileUtil::checkFolderName (folderName); check.failed())
        return refuse (errorMessage, "Cannot create the expansion: " + check.getErrorMessage());

    const auto folder = parent.getChildFile (folderName);

    // The framework reads a leading "~" as a home folder; such a name is no child of `parent`.
    if (folder.getParentDirectory() != parent)
        return refuse (errorMessage, "Cannot create the expansion: \"" + packName + "\" names no folder inside "
                                         + parent.getFullPathName() + ".");

    // Different names can lead to one folder: "My Pack" and "My_Pack" both give My_Pack, so the
    // second is refused. A plain file of that name blocks the creation too.
    if (folder.exists())
        return refuse (errorMessage, "Cannot create the expansion: \"" + folder.getFileName()
                                         + "\" already exists in " + parent.getFullPathName() + ".");

    const auto gui = folder.getChildFile (k_guiFolder);

    // Parents stand before their children in this list, and the first failure ends the run. The
    // metadata file does not exist yet at that point, so rescan skips a folder left half made.
    for (const auto& sub : { folder, folder.getChildFile (k_presetsFolder), folder.getChildFile (k_samplesFolder),
                             gui, gui.getChildFile (k_guiImagesFolder) })
        if (! sub.createDirectory())
            return refuse (errorMessage, "Cannot create the folder " + sub.getFullPathName() + ".");

    const auto metadataFile = folder.getChildFile (k_metadataFile);

    if (const auto written = SafeXml::writeFile (*xml, metadataFile, Velmora::FileSizeLimits::expansionMetadata); written.failed())
        return refuse (errorMessage, "Cannot write " + metadataFile.getFullPathName() + ". " + written.getErrorMessage());

    return folder;
}

//==============================================================================
void ExpansionManager::setExpansionsFolder (const juce::File& folder)
{
    expansionsRoot = folder;
    rescan();
}

void ExpansionManager::rescan()
{
    // The array owns its packs, so clearing it deletes them: a pointer obtained earlier from
    // getExpansion or createExpansion must not be used after a rescan.
    expansions.clear();

    if (! expansionsRoot.isDirectory())
        return;

    auto folders = Velmora::Platform::listFolder (expansionsRoot, juce::File::findDirectories);
    // A record without a uuid refers to a pack by position, so the order has to be the same on
    // each scan, however the file system lists the folders.
    std::sort (folders.begin(), folders.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    for (const auto& folder : folders)
    {
        if (! Velmora::Platform::isRegularFile (folder.getChildFile (Expansion::k_metadataFile)))
            continue;

        // The unique_ptr frees a pack that fails to load; release hands a loaded one over to the
        // array, which deletes it from then on.
        auto expansion = std::make_unique<Expansion>();

        if (expansion->loadFromFolder (folder))
            expansions.add (expansion.release());
    }

    listeners.call ([] (Listener& l) { l.expansionListChanged(); });
}

Expansion* ExpansionManager::createExpansion (const juce::String& packName, const juce::String& packAuthor,
                                              const juce::String& packVersion, const juce::String& packDescription,
                                              juce::String* errorMessage)
{
    if (! expansionsRoot.isDirectory() && ! expansionsRoot.createDirectory())
    {
        if (errorMessage != nullptr)
            *errorMessage = "Cannot create the expansions folder " + expansionsRoot.getFullPathName() + ".";

        return nullptr;
    }

    const auto folder = Expansion::createExpansionFolder (expansionsRoot, packName, packAuthor, packVersion,
                                                          packDescription, errorMessage);

    // createExpansionFolder has already put the reason in errorMessage, so nothing is added here.
    if (folder == juce::File())
        return nullptr;

    auto expansion = std::make_unique<Expansion>();

    // Reading the new folder back gives the object the same contents a rescan would, including the
    // UUID generated during creation.
    if (! expansion->loadFromFolder (folder))
    {
        if (errorMessage != nullptr)
            *errorMessage = "The new expansion in " + folder.getFullPathName() + " cannot be read back.";

        return nullptr;
    }

    // Appended at the end, so the positions of the other packs hold until the next rescan sorts
    // the new one in.
    auto* added = expansions.add (expansion.release());
    listeners.call ([] (Listener& l) { l.expansionListChanged(); });
    return added;
}

int ExpansionManager::findRecordedExpansion (const juce::ValueTree& record) const
{
    const auto uuid = record.getProperty (IDs::expansionUuid, juce::String()).toString();
    const auto index = (int) record.getProperty (IDs::selectedExpansionIndex, -1);

    // The uuid outranks the index: a record with index 2 and the uuid of the pack now at 0 gives
    // 0.
    if (uuid.isNotEmpty())
    {
        for (int i = 0; i < expansions.size(); ++i)
            if (expansions[i]->uuid == uuid)
                return i;

        // A recorded uuid that no pack has any more means the pack is gone: the pack now at
        // the same position is another one.
        return -1;
    }

    // Covers the default of -1 as well as an index past the end: with three packs, 2 is accepted
    // and 3 gives -1.
    return juce::isPositiveAndBelow (index, expansions.size()) ? index : -1;
}

bool ExpansionManager::recordNamesAnExpansion (const juce::ValueTree& record)
{
    // Does not consult the list. When this is true and findRecordedExpansion gives -1, the project
    // names a pack that is not listed; when it is false, the project names none.
    return record.isValid()
        && (record.getProperty (IDs::expansionUuid, juce::String()).toString().isNotEmpty()
            || (int) record.getProperty (IDs::selectedExpansionIndex, -1) >= 0);
}

juce::ValueTree ExpansionManager::getExpansionRecord (const juce::ValueTree& projectRoot)
{
    // A ValueTree is a handle to shared data, so changing the returned record changes the project
    // itself.
    if (auto runtime = projectRoot.getChildWithName (IDs::EXPANSION_RUNTIME); runtime.isValid())
        return runtime;

    return projectRoot.getChildWithName (IDs::EXPANSIONS);
}

bool ExpansionManager::deleteExpansion (int index)
{
    if (! juce::isPositiveAndBelow (index, expansions.size()))
        return false;

    // Copied, because the next line deletes the Expansion that holds the path.
    const auto folder = expansions[index]->expansionFolder;
    expansions.remove (index);

    // Keeps the index inside the shortened list: 2 of three packs becomes 1, and removing the sole
    // pack while it is selected gives -1.
    if (selectedIndex >= expansions.size())
        selectedIndex = expansions.size() - 1;

    listeners.call ([] (Listener& l) { l.expansionListChanged(); });

    if (! folder.isAChildOf (expansionsRoot))
        return false;

    // A false result from here or from the check above concerns the folder alone; the pack has
    // left the list by then.
    return Velmora::Platform::deleteRecursively (folder);
}
