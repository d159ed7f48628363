// SPDX-License-Identifier: GPL-3.0-or-later
// The bundle operations of the export manager: the template copied under the new plug-in
// name, with generated module information and the identity record, as a zip or unpacked.
#include "export/BundleTemplateLocator.h"
#include "export/ExportManager.h"
#include "export/ExportOptions.h"
#include "export/ExportZipBuilder.h"
#include "export/ModuleInfoJson.h"
#include "export/ResourceExportThread.h"
#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <vector>

namespace
{
    constexpr int entryCompression = 9;

    juce::MemoryInputStream* streamOf (const juce::String& text)
    {
        return new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
    }

    /** Adds every file of the template bundle under R, the module renamed after the plug-in,
        preceded by an entry for every folder of the bundle, so that the system's unzip gives
        every user read access (folders 0755, files 0644, the module 0755). */
    void addTemplateFiles (ExportZipBuilder& zip, const juce::File& source, const juce::String& bundleName,
                           const juce::String& pluginName, juce::Time now)
    {
        const auto binaryFolder = Velmora::Platform::getBundleBinaryFolderName();
        const auto moduleExtension = Velmora::Platform::getBundleModuleExtension();
        struct Entry { juce::File content; juce::String name; juce::uint32 attributes; };
        std::vector<Entry> entries;
        juce::StringArray folders { bundleName, bundleName + "/Contents", bundleName + "/Contents/Resources" };

        for (const auto& file : Velmora::Platform::findFilesRecursively (source))
        {
            // The generated files take the place of any the template carries.
            if (file.getFileName() == "moduleinfo.json" || file.getFileName() == "PluginInfo.dat"
                || file.getFileName() == ExportManager::containerFileName)
                continue;

            const auto relative = file.getRelativePathFrom (source).replaceCharacter ('\\', '/');
            auto entry = bundleName + "/" + relative;
            auto attributes = ExportZipBuilder::regularFileAttributes;

            if (file.hasFileExtension (moduleExtension) && relative.contains (binaryFolder))
            {
                entry = bundleName + "/Contents/" + binaryFolder + "/" + pluginName + moduleExtension;
                attributes = ExportZipBuilder::executableFileAttributes;
            }

            for (auto folder = entry.upToLastOccurrenceOf ("/", false, false); folder.contains ("/");
                 folder = folder.upToLastOccurrenceOf ("/", false, false))
                folders.addIfNotAlreadyThere (folder);

            entries.push_back ({ file, entry, attributes });
        }

        folders.sort (false);

        for (const auto& folder : folders)
            zip.addFolder (folder, now);

        // Links inside the template are followed to the end, whatever their targets name: the
        // bundle must hold real files.
        for (const auto& entry : entries)
            zip.addFile (entry.content, entryCompression, entry.name, entry.attributes, ExportZipBuilder::Links::followed);
    }

    /** Gives every unpacked entry the permissions the archive stores for it (the framework's
        unpacking leaves them to the umask): folders and the module 0755, files 0644. */
    bool applyStoredPermissions (const juce::ZipFile& archive, const juce::File& root)
    {
        for (int i = 0; i < archive.getNumEntries(); ++i)
        {
            const auto* entry = archive.getEntry (i);
            const auto mode = (int) ((entry->externalFileAttributes >> 16) & 07777);
            const auto item = root.getChildFile (entry->filename.trimCharactersAtEnd ("/"));

            if (mode != 0 && item.isAChildOf (root) && ! Velmora::Platform::setPermissions (item, mode))
                return false;
        }

        return true;
    }
}

juce::String ExportManager::containerEntryName (const juce::String& pluginName)
{
    return pluginName + ".vst3/Contents/Resources/" + containerFileName;
}

bool ExportManager::exportWindowsVST3 (const juce::File& zipFile, const VelmoraPluginInfo::Data& identity,
                                       const juce::File& container, const std::function<bool()>& shouldStop)
{
    const auto pluginType = options->pluginType;

    log ("Exporting windows VST3 plugin");
    log ("VST3 output zip: " + zipFile.getFullPathName());
    log (juce::String ("Plugin type for artifact search: ") + (pluginType == ExportOptions::fxType ? "FX" : "Instrument"));

    const auto pluginName = identity.getPluginName();

    // The name becomes the bundle folder and the module's file name.
    if (const auto nameCheck = ExportOptions::checkName (pluginName, "Plugin name", ExportOptions::bundleSuffix); nameCheck.failed())
    {
        log ("ERROR: " + nameCheck.getErrorMessage());
        return false;
    }

    // The plug-in reads the record strictly: one it would refuse is never written.
    if (const auto record = identity.checkReadsBack(); record.failed())
    {
        log ("ERROR: " + record.getErrorMessage());
        return false;
    }

    const auto source = BundleTemplateLocator::find (pluginType, Velmora::Platform::getExecutableFile(),
                                                     [this] (const juce::String& line) { log (line); });

    if (source == juce::File())
    {
        const juce::String label (BundleTemplateLocator::kindFor (pluginType).label);
        log ("ERROR: Could not find freshly built VST3 for " + label + ". Please build the " + label + " target first.");
        return false;
    }

    const auto bundleName = pluginName + ".vst3";
    const auto now = juce::Time::getCurrentTime();

    ExportZipBuilder zip;
    zip.setShouldStop (shouldStop);
    addTemplateFiles (zip, source, bundleName, pluginName, now);

    // The version hosts read here is the one the record hands the plug-in.
    const auto version = identity.getVersion().isNotEmpty() ? identity.getVersion()
                                                            : juce::String (VelmoraPluginInfo::Data::legacyVersion);
    zip.addEntry (streamOf (ModuleInfoJson::create (pluginName, identity.getManufacturerName(), identity.getManufacturerID(),
                                                    identity.getPluginID(), pluginType, version)),
                  entryCompression, bundleName + "/Contents/Resources/moduleinfo.json", now, ExportZipBuilder::regularFileAttributes);
    log ("Generated moduleinfo.json for: " + pluginName);

    const auto& record = identity.getBinaryData();
    zip.addEntry (new juce::MemoryInputStream (record.data(), record.size(), true), entryCompression,
                  bundleName + "/Contents/Resources/PluginInfo.dat", now, ExportZipBuilder::regularFileAttributes);

    // The bundle carries its own data, so it works wherever it is copied. The container is
    // enciphered: deflating it would gain nothing.
    if (container != juce::File())
    {
        if (! container.existsAsFile())
        {
            log ("ERROR: The plugin data file is missing: " + container.getFullPathName());
            return false;
        }

        zip.addFile (container, 0, containerEntryName (pluginName), ExportZipBuilder::regularFileAttributes);
    }

    // The archive goes to a temporary file beside the target, which replaces the target only
    // once the whole archive is on disk. It is written through the descriptor that made it.
    zipFile.getParentDirectory().createDirectory();
    Velmora::FileReplacement::StagedFile temporary (zipFile);
    bool written = false;

    {
        const auto out = temporary.createOutputStream();

        if (temporary.getStatus().failed() || out == nullptr)
        {
            log ("Failed to open output file: " + zipFile.getFullPathName()
                 + (temporary.getStatus().failed() ? " (" + temporary.getStatus().getErrorMessage() + ")" : juce::String()));
            return false;
        }

        written = zip.writeToStream (*out);
    }

    const auto placed = written ? temporary.commit() : juce::Result::fail (zip.getLastError());

    if (placed.failed())
    {
        log ("Failed to write zip: " + zipFile.getFullPathName() + (placed.getErrorMessage().isNotEmpty() ? " (" + placed.getErrorMessage() + ")" : juce::String()));
        return false;
    }

    log ("Exported VST3 successfully: " + zipFile.getFullPathName());
    return true;
}

bool ExportManager::exportVST3ToFolder (const juce::File& folder, const VelmoraPluginInfo::Data& identity,
                                        const juce::File& container)
{
    if (! folder.isDirectory() && folder.createDirectory().failed())
    {
        log ("ERROR: Could not create output folder " + folder.getFullPathName());
        return false;
    }

    // The zip is a working file of this export alone. Every account shares the temporary
    // folder and could plant a link under a name chosen there (one of the date and time is
    // easily foretold), or read what is written: the zip goes into a folder made private for
    // it there, and is read back from that folder.
    const auto temporaryFolder = Velmora::Platform::getFolder (Velmora::Platform::Folder::temporary);
    const auto workFolder = Velmora::Platform::createPrivateFolder (temporaryFolder, "VelmoraExport_");
    const juce::ScopeGuard removeWorkFolder { [&workFolder] { if (workFolder != juce::File()) Velmora::Platform::deleteRecursively (workFolder); } };

    if (workFolder == juce::File())
    {
        log ("ERROR: No private folder for the bundle zip could be made in " + temporaryFolder.getFullPathName());
        return false;
    }

    const auto zip = workFolder.getChildFile ("VelmoraExport_" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S") + ".zip");

    if (! exportWindowsVST3 (zip, identity, container))
        return false;

    // Unpacked beside the target first, so a failure leaves no half bundle and an earlier
    // export of the same name is replaced whole (no stale file of it stays).
    const auto bundleName = identity.getPluginName() + ".vst3";
    const auto staging = Velmora::Platform::createPrivateFolder (folder, ".export-");
    const juce::ScopeGuard removeStaging { [&] { if (staging != juce::File()) Velmora::Platform::deleteRecursively (staging); } };

    if (staging == juce::File())
    {
        log ("ERROR: Failed to unzip VST3 bundle to " + folder.getFullPathName());
        return false;
    }

    juce::ZipFile archive (zip);

    if (archive.uncompressTo (staging, true).failed() || ! applyStoredPermissions (archive, staging))
    {
        log ("ERROR: Failed to unzip VST3 bundle to " + folder.getFullPathName());
        return false;
    }

    // An earlier bundle steps aside (and goes with the staging folder) only once the new one
    // is in its place; if that fails, it comes back.
    const auto target = folder.getChildFile (bundleName);
    const auto previous = staging.getChildFile (".previous"); // no plug-in name starts with a dot
    const bool hadPrevious = target.exists();

    if ((hadPrevious && ! target.moveFileTo (previous)) || ! staging.getChildFile (bundleName).moveFileTo (target))
    {
        if (hadPrevious && ! target.exists())
            previous.moveFileTo (target);

        log ("ERROR: Failed to unzip VST3 bundle to " + folder.getFullPathName());
        return false;
    }

    return true;
}

bool ExportManager::exportPluginToFolder (const juce::File& folder)
{
    log ("Exporting plugin with its data into " + folder.getFullPathName());

    // This route makes the bundle alone: its name is the longest file name made of the plug-in's.
    if (const auto valid = options->validate (ExportOptions::bundleSuffix); valid.failed())
    {
        log ("ERROR: " + valid.getErrorMessage());
        return false;
    }

    VelmoraPluginInfo::Data identity;
    options->buildIdentity (identity);

    // The container is written by the same stage as in every other export, into a file of
    // its own that the bundle then carries.
    const auto privateFolder = Velmora::Platform::createPrivateFolder (Velmora::Platform::getFolder (Velmora::Platform::Folder::temporary),
                                                                       "VelmoraContainer_");
    const juce::ScopeGuard removePrivateFolder { [&] { if (privateFolder != juce::File()) Velmora::Platform::deleteRecursively (privateFolder); } };

    if (privateFolder == juce::File())
    {
        log ("ERROR: No temporary folder for the plugin data file");
        return false;
    }

    const auto container = privateFolder.getChildFile (containerFileName);
    ResourceExportThread stage (*memoryLog);
    stage.setOptions (options.get());

    if (! stage.writeContainerTo (container) || ! container.existsAsFile())
    {
        log ("ERROR: The plugin data file could not be written: " + stage.getStatusText());
        return false;
    }

    if (! exportVST3ToFolder (folder, identity, container))
        return false;

    log ("Exported VST3 with its data: " + folder.getChildFile (identity.getPluginName() + ".vst3").getFullPathName());
    return true;
}
