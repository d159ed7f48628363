// SPDX-License-Identifier: GPL-3.0-or-later
// The bundle operations of the export manager: the template copied under the new plug-in
// name, with generated module information and the identity record, as a zip or unpacked.
#include "export/BundleArchive.h"
#include "export/BundleTemplateLocator.h"
#include "export/ExportLeftovers.h"
#include "export/ExportManager.h"
#include "export/ExportOptions.h"
#include "export/ExportZipBuilder.h"
#include "export/ModuleInfoJson.h"
#include "export/ResourceExportThread.h"
#include "Utils/DescriptorWrites.h"
#include "Utils/FileReplacement.h"
#include "Utils/Platform.h"
#include "Utils/PrivateFolder.h"
#include "Utils/RegularFile.h"
#include "Utils/SystemError.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
                           const juce::String& pluginName, juce::Time now, int compression)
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
            zip.addFile (entry.content, compression, entry.name, entry.attributes, ExportZipBuilder::Links::followed);
    }


    /** Writes the reason into the report as an error and gives it as the failure. */
    juce::Result failWith (ExportManager& manager, const juce::String& why)
    {
        manager.log ("ERROR: " + why);
        return juce::Result::fail (why);
    }

    /** The folder the bundle goes to, made when missing, and a folder made private there to
        stage the bundle in, held by its descriptor. */
    juce::Result makeStaging (ExportManager& manager, const juce::File& folder, Velmora::Platform::PrivateFolder& staging)
    {
        manager.getOptions().leftovers.clear();

        if (! folder.isDirectory())
            if (const auto made = folder.createDirectory(); made.failed())
                return failWith (manager, "Could not create output folder " + folder.getFullPathName() + ": " + made.getErrorMessage());

        juce::String error;
        staging = Velmora::Platform::createPrivateFolder (folder, ExportLeftovers::bundleWorkPrefix, &error);

        if (! staging.isValid())
            return failWith (manager, "Failed to unzip VST3 bundle to " + folder.getFullPathName() + ": " + error);

        // What exports cut short here left goes before this one begins, and it says so.
        ExportLeftovers::Cleared cleared;
        BundleArchive::clearLeftovers (staging, cleared);
        manager.getOptions().leftovers = cleared.describe();

        if (! cleared.isEmpty())
            manager.log (manager.getOptions().leftovers);

        return juce::Result::ok();
    }

    /** Moves the container `ExportManager::containerFileName` of the folder open as
        `staging` into the Resources folder of the bundle `bundleName` unpacked there, by a
        rename through the descriptors of both folders, and gives it the mode every file of
        the bundle has (0644; where the file system holds no modes, those it gives). `shown`
        is where that Resources folder is going. */
    juce::Result moveContainerIntoBundle (int staging, const juce::String& bundleName, const juce::File& shown)
    {
        const juce::String name (ExportManager::containerFileName);
        const auto shownFile = shown.getChildFile (name).getFullPathName();
        int folder = ::fcntl (staging, F_DUPFD_CLOEXEC, 0);

        for (const auto& part : { bundleName, juce::String ("Contents"), juce::String ("Resources") })
        {
            const auto inner = folder >= 0 ? ::openat (folder, part.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
            const auto error = errno;

            if (folder >= 0)
                ::close (folder);

            folder = inner;
            errno = error;
        }

        if (folder < 0)
            return juce::Result::fail ("Could not open the folder " + shown.getFullPathName() + ": " + Velmora::Platform::systemErrorText (errno));

        const juce::ScopeGuard closeFolder { [folder] { ::close (folder); } };

        if (::renameat (staging, name.toRawUTF8(), folder, name.toRawUTF8()) != 0)
            return juce::Result::fail ("Could not move the plugin data into " + shownFile + ": " + Velmora::Platform::systemErrorText (errno));

        const auto fd = ::openat (folder, name.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return juce::Result::fail ("Could not open " + shownFile + ": " + Velmora::Platform::systemErrorText (errno));

        const auto given = ::fchmod (fd, 0644) == 0 || Velmora::FileReplacement::fileSystemHoldsNone (errno);
        const auto error = errno;
        ::close (fd);

        if (! given)
            return juce::Result::fail ("Could not give " + shownFile + " the permissions 0644: " + Velmora::Platform::systemErrorText (error));

        return juce::Result::ok();
    }

    /** The bundle of `identity` unpacked into `staging` (a private folder made in `folder`),
        the container `ExportManager::containerFileName` of staging moved into it when
        `withContainer`, and only then put in the place of `folder`/<name>.vst3, an earlier
        bundle of that name stepping aside (and going with the staging folder). The archive it
        is unpacked from holds the template alone and is made in memory: nothing goes to the
        temporary folder, and the container is written once, where it is going. Every step goes
        through the descriptors of the folders it began with. */
    juce::Result placeBundle (ExportManager& manager, const juce::File& folder, const VelmoraPluginInfo::Data& identity,
                              const Velmora::Platform::PrivateFolder& staging, bool withContainer)
    {
        const auto bundleName = identity.getPluginName() + ".vst3";
        const auto target = folder.getChildFile (bundleName);
        juce::MemoryOutputStream archive;

        // Named in messages where it is going, not where it is unpacked on its way.
        if (const auto written = BundleArchive::write (manager, archive, target, identity, nullptr, {}, BundleArchive::Entries::stored);
            written.failed())
            return written;

        const auto unzipFailed = [&manager, &folder] (const juce::String& why)
        {
            return failWith (manager, "Failed to unzip VST3 bundle to " + folder.getFullPathName() + ": " + why);
        };

        juce::MemoryInputStream unpacked (archive.getData(), archive.getDataSize(), false);

        // Under a name no host takes for a plug-in until it takes its own.
        if (const auto done = BundleArchive::unpack (unpacked, staging.getDescriptor(), folder, ExportLeftovers::stagedBundleName); done.failed())
            return unzipFailed (done.getErrorMessage());

        if (withContainer)
            if (const auto moved = moveContainerIntoBundle (staging.getDescriptor(), ExportLeftovers::stagedBundleName, target.getChildFile ("Contents/Resources"));
                moved.failed())
                return unzipFailed (moved.getErrorMessage());

        if (const auto placed = BundleArchive::place (staging, bundleName, target); placed.failed())
            return unzipFailed (placed.getErrorMessage());

        return juce::Result::ok();
    }
}

juce::String ExportManager::containerEntryName (const juce::String& pluginName)
{
    return pluginName + ".vst3/Contents/Resources/" + containerFileName;
}

juce::Result BundleArchive::write (ExportManager& manager, juce::OutputStream& out, const juce::File& shownZip,
                                   const VelmoraPluginInfo::Data& identity, std::unique_ptr<juce::InputStream> container,
                                   const std::function<bool()>& shouldStop, Entries entries)
{
    const auto pluginType = manager.getOptions().pluginType;

    manager.log ("Exporting windows VST3 plugin");
    manager.log ("VST3 output zip: " + shownZip.getFullPathName());
    manager.log (juce::String ("Plugin type for artifact search: ") + (pluginType == ExportManager::ExportOptions::fxType ? "FX" : "Instrument"));

    const auto pluginName = identity.getPluginName();

    // The name becomes the bundle folder and the module's file name.
    if (const auto nameCheck = ExportManager::ExportOptions::checkName (pluginName, "Plugin name", ExportManager::ExportOptions::bundleSuffix);
        nameCheck.failed())
        return failWith (manager, nameCheck.getErrorMessage());

    // The plug-in reads the record strictly: one it would refuse is never written.
    if (const auto record = identity.checkReadsBack(); record.failed())
        return failWith (manager, record.getErrorMessage());

    const auto source = BundleTemplateLocator::find (pluginType, Velmora::Platform::getExecutableFile(),
                                                     [&manager] (const juce::String& line) { manager.log (line); });

    if (source == juce::File())
    {
        const juce::String label (BundleTemplateLocator::kindFor (pluginType).label);
        return failWith (manager, "Could not find freshly built VST3 for " + label + ". Please build the " + label + " target first.");
    }

    const auto bundleName = pluginName + ".vst3";
    const auto now = juce::Time::getCurrentTime();

    ExportZipBuilder zip;
    zip.setShouldStop (shouldStop);
    const auto compression = entries == Entries::stored ? 0 : entryCompression;
    addTemplateFiles (zip, source, bundleName, pluginName, now, compression);

    // The version hosts read here is the one the record hands the plug-in.
    const auto version = identity.getVersion().isNotEmpty() ? identity.getVersion()
                                                            : juce::String (VelmoraPluginInfo::Data::legacyVersion);
    zip.addEntry (streamOf (ModuleInfoJson::create (pluginName, identity.getManufacturerName(), identity.getManufacturerID(),
                                                    identity.getPluginID(), pluginType, version)),
                  compression, bundleName + "/Contents/Resources/moduleinfo.json", now, ExportZipBuilder::regularFileAttributes);
    manager.log ("Generated moduleinfo.json for: " + pluginName);

    const auto& record = identity.getBinaryData();
    zip.addEntry (new juce::MemoryInputStream (record.data(), record.size(), true), compression,
                  bundleName + "/Contents/Resources/PluginInfo.dat", now, ExportZipBuilder::regularFileAttributes);

    // The bundle carries its own data, so it works wherever it is copied. The container is
    // enciphered: deflating it would gain nothing.
    if (container != nullptr)
        zip.addEntry (container.release(), 0, ExportManager::containerEntryName (pluginName), now, ExportZipBuilder::regularFileAttributes);

    if (! zip.writeToStream (out))
    {
        const auto why = zip.getOutputError() != 0 ? Velmora::Platform::systemErrorText (zip.getOutputError()) : zip.getLastError();
        manager.log ("Failed to write zip: " + shownZip.getFullPathName() + " (" + why + ")");
        return juce::Result::fail ("Could not write the bundle archive " + shownZip.getFullPathName() + ": " + why);
    }

    return juce::Result::ok();
}

juce::Result BundleArchive::writeInto (ExportManager& manager, const Velmora::Platform::PrivateFolder& folder, const juce::String& name,
                                       const VelmoraPluginInfo::Data& identity, std::unique_ptr<juce::InputStream> container,
                                       const std::function<bool()>& shouldStop, const juce::File& shownAs)
{
    const auto shown = shownAs != juce::File() ? shownAs : folder.getFile().getChildFile (name);
    const auto fd = folder.createFile (name);

    if (fd < 0)
        return failWith (manager, "Failed to open output file: " + shown.getFullPathName() + " (" + Velmora::Platform::systemErrorText (errno) + ")");

    Velmora::Platform::DescriptorOutputStream out (fd);
    auto written = write (manager, out, shown, identity, std::move (container), shouldStop);

    // The last close says whether the file system took everything.
    if (written.wasOk() && ! out.close())
        written = failWith (manager, "Could not write the bundle archive " + shown.getFullPathName() + ": " + Velmora::Platform::systemErrorText (out.getError()));

    if (written.failed())
        folder.removeFile (name);
    else
        manager.log ("Exported VST3 successfully: " + shown.getFullPathName());

    return written;
}

bool ExportManager::exportWindowsVST3 (const juce::File& zipFile, const VelmoraPluginInfo::Data& identity,
                                       const juce::File& container, const std::function<bool()>& shouldStop)
{
    std::unique_ptr<juce::InputStream> data;

    if (container != juce::File())
    {
        data = Velmora::Platform::openRegularFile (container);

        if (data == nullptr)
        {
            log ("ERROR: The plugin data file is missing: " + container.getFullPathName());
            return false;
        }
    }

    // The archive goes to a temporary file beside the target, which replaces the target only
    // once the whole archive is on disk. It is written through the descriptor that made it.
    zipFile.getParentDirectory().createDirectory();
    Velmora::FileReplacement::StagedFile temporary (zipFile);
    auto out = temporary.createOutputStream();

    if (temporary.getStatus().failed() || out == nullptr)
    {
        log ("Failed to open output file: " + zipFile.getFullPathName()
             + (temporary.getStatus().failed() ? " (" + temporary.getStatus().getErrorMessage() + ")" : juce::String()));
        return false;
    }

    const auto written = BundleArchive::write (*this, *out, zipFile, identity, std::move (data), shouldStop);
    out.reset();

    if (written.failed())
        return false;

    if (const auto placed = temporary.commit(); placed.failed())
    {
        log ("Failed to write zip: " + zipFile.getFullPathName() + " (" + placed.getErrorMessage() + ")");
        return false;
    }

    log ("Exported VST3 successfully: " + zipFile.getFullPathName());
    return true;
}

juce::Result ExportManager::exportVST3ToFolder (const juce::File& folder, const VelmoraPluginInfo::Data& identity,
                                                const juce::File& container)
{
    std::unique_ptr<juce::InputStream> data;

    if (container != juce::File())
    {
        data = Velmora::Platform::openRegularFile (container);

        if (data == nullptr)
            return failWith (*this, "The plugin data file is missing: " + container.getFullPathName());
    }

    Velmora::Platform::PrivateFolder staging;

    if (const auto made = makeStaging (*this, folder, staging); made.failed())
        return made;

    // A caller's container is copied into the staging folder, from where it goes into the bundle.
    if (data != nullptr)
    {
        const auto shown = folder.getChildFile (identity.getPluginName() + ".vst3/Contents/Resources/" + containerFileName);
        juce::String error;
        auto out = staging.createOutputStream (containerFileName, &error);
        auto* written = dynamic_cast<Velmora::Platform::DescriptorOutputStream*> (out.get());

        if (written == nullptr || written->writeFromInputStream (*data, -1) != data->getTotalLength() || ! written->close())
            return failWith (*this, "Could not write " + shown.getFullPathName() + ": "
                                    + (written == nullptr ? error : Velmora::Platform::systemErrorText (written->getError())));
    }

    return placeBundle (*this, folder, identity, staging, data != nullptr);
}

juce::Result ExportManager::exportPluginToFolder (const juce::File& folder)
{
    log ("Exporting plugin with its data into " + folder.getFullPathName());

    // This route makes the bundle alone: its name is the longest file name made of the plug-in's.
    if (const auto valid = options->validate (ExportOptions::bundleSuffix); valid.failed())
        return failWith (*this, valid.getErrorMessage());

    VelmoraPluginInfo::Data identity;
    options->buildIdentity (identity);

    // The container is written by the same stage as in every other export, once, into the
    // private folder the bundle is staged in beside its target, and moved from there into the
    // bundle; the folder goes when this ends.
    Velmora::Platform::PrivateFolder staging;

    if (const auto made = makeStaging (*this, folder, staging); made.failed())
        return made;

    const auto bundle = folder.getChildFile (identity.getPluginName() + ".vst3");
    ResourceExportThread stage (*memoryLog);
    stage.setOptions (options.get());

    if (! stage.writeContainerAlone (staging, bundle.getChildFile ("Contents/Resources").getChildFile (containerFileName)))
        return failWith (*this, "The plugin data file could not be written: " + stage.getStatusText());

    const auto placed = placeBundle (*this, folder, identity, staging, true);

    if (placed.wasOk())
        log ("Exported VST3 with its data: " + bundle.getFullPathName());

    return placed;
}
