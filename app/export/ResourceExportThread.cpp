// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ResourceExportThread.h"

#include "export/ExportLeftovers.h"
#include "export/ExportOptions.h"
#include "export/ExportZipBuilder.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/FileUtil.h"
#include "shell/ComponentParentTabs.h"
#include "Utils/DescriptorWrites.h"
#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/PrivateFolder.h"
#include "Utils/SystemError.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    const juce::String containerName ("PluginData.rom");
    const juce::String cancelledText ("Export cancelled");

    /** Opens a stream on what a copy reads; null, with the reason set, when it cannot. */
    using Opener = std::function<std::unique_ptr<juce::InputStream> (juce::String& why)>;

    /** Files written in full beside their targets, which replace the targets only on
        `commit`. Whatever was not committed is removed when the object goes: the temporary
        files, and the folders made for them when they are left empty. */
    class StagedFiles
    {
    public:
        StagedFiles() = default;

        ~StagedFiles()
        {
            files.clear();

            for (const auto fd : held)
                ::close (fd);

            for (int i = madeFolders.size(); --i >= 0;)
                if (Velmora::Platform::isEmptyFolder (madeFolders[i]))
                    Velmora::Platform::deleteItem (madeFolders[i]);
        }

        using Writer = std::function<juce::Result (juce::OutputStream&)>;

        /** A copy of what `open` reads (it says why not in its argument when it cannot) that
            will replace `target`. */
        juce::Result copy (const Opener& open, const juce::File& target)
        {
            return write (target, copier (open, target));
        }

        /** The file `name` of `folder` (a private folder made in the target's folder or the
            one above it, on its file system) will replace `target`, moved there by a rename,
            not copied; only where it cannot be moved there (another file system), a copy of
            what `open` reads. */
        juce::Result move (const Velmora::Platform::PrivateFolder& folder, const juce::String& name, const Opener& open,
                           const juce::File& target)
        {
            return write (target, copier (open, target), [&folder, &name] (Velmora::FileReplacement::StagedFile& staged)
            {
                return staged.takeFrom (folder.getDescriptor(), name).wasOk();
            });
        }

        /** Whatever `writer` writes will replace `target`, unless `takeWritten` gives the staged
            file its content whole (true) first. */
        juce::Result write (const juce::File& target, const Writer& writer,
                            const std::function<bool (Velmora::FileReplacement::StagedFile&)>& takeWritten = {})
        {
            const auto parent = target.getParentDirectory();

            if (! parent.isDirectory())
            {
                if (const auto created = parent.createDirectory(); created.failed())
                    return juce::Result::fail ("Could not create the folder " + parent.getFullPathName() + ": " + created.getErrorMessage());

                madeFolders.add (parent);
            }

            auto temporary = std::make_unique<Velmora::FileReplacement::StagedFile> (target);

            if (temporary->getStatus().failed())
                return temporary->getStatus();

            hold (*temporary);

            if (takeWritten && takeWritten (*temporary))
            {
                hold (*temporary);
                files.push_back (std::move (temporary));
                return juce::Result::ok();
            }

            juce::Result result = juce::Result::ok();

            {
                // Through the descriptor that made the file: its name is never opened again.
                const auto out = temporary->createOutputStream();

                if (out == nullptr)
                    return juce::Result::fail ("Could not write beside " + target.getFullPathName() + ": " + Velmora::Platform::systemErrorText (errno));

                result = writer (*out);
            }

            if (result.wasOk())
                files.push_back (std::move (temporary));

            return result;
        }

        /** Every staged file replaces its target. */
        juce::Result commit()
        {
            for (auto& file : files)
                if (const auto placed = file->commit(); placed.failed())
                    return placed;

            madeFolders.clear();
            return juce::Result::ok();
        }

        juce::Array<juce::File> getTargets() const
        {
            juce::Array<juce::File> targets;

            for (const auto& file : files)
                targets.add (file->getTargetFile());

            return targets;
        }

    private:
        /** Locks the staged file (the one now at its name) while this object lives, as an
            export's own (ExportLeftovers): the next export removes one left unlocked. */
        void hold (const Velmora::FileReplacement::StagedFile& staged)
        {
            const auto fd = ::open (staged.getFile().getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

            if (fd >= 0 && ExportLeftovers::hold (fd))
                held.push_back (fd);
            else if (fd >= 0)
                ::close (fd);
        }

        /** Writes what `open` reads, all of it, or fails naming `target` and the reason. */
        static Writer copier (const Opener& open, const juce::File& target)
        {
            return [&open, target] (juce::OutputStream& out)
            {
                juce::String why;
                const auto in = open (why);

                if (in == nullptr)
                    return juce::Result::fail (why);

                const auto size = in->getTotalLength();

                if (out.writeFromInputStream (*in, -1) == size)
                    return juce::Result::ok();

                // The system's reason as the refused write left it, not as later calls did.
                const auto* written = dynamic_cast<const Velmora::Platform::DescriptorOutputStream*> (&out);
                const auto error = written != nullptr && ! written->writesOk() ? written->getError() : errno;
                return juce::Result::fail ("Could not write " + target.getFullPathName() + ": " + Velmora::Platform::systemErrorText (error));
            };
        }

        std::vector<std::unique_ptr<Velmora::FileReplacement::StagedFile>> files;
        std::vector<int> held;
        juce::Array<juce::File> madeFolders;
    };
}

ExportManager::ResourceExportThread::ResourceExportThread (VMemoryLog& log)
    : juce::Thread ("ResourceExportThread"), memoryLog (log)
{
}

ExportManager::ResourceExportThread::~ResourceExportThread()
{
    stopThread (-1);
}

void ExportManager::ResourceExportThread::run()
{
    runStage ([this] { return threadShouldExit(); });
}

void ExportManager::ResourceExportThread::log (const juce::String& text)
{
    memoryLog.message (ExportManager::logUnit, text);
}

bool ExportManager::ResourceExportThread::fail (const juce::String& text, const juce::String& logLine)
{
    status.setStatusText (text);
    log (logLine);
    status.setDone (false);
    return false;
}

bool ExportManager::ResourceExportThread::beginStage (const char* pluginNameSuffix)
{
    status.setProgress (0.0);
    status.setDone (false);
    writtenFiles.clear();
    status.setStatusText ("Starting export...");
    log ("Starting export...");

    if (options == nullptr)
        return fail ("Nothing to export", "No export options were given");

    // The names become folder and file names: refuse any that could lead elsewhere.
    if (const auto valid = options->validate (pluginNameSuffix); valid.failed())
        return fail (valid.getErrorMessage(), "Invalid export settings: " + valid.getErrorMessage());

    status.setStatusText ("Exporting GUI assets...");
    status.setProgress (0.05);
    for (const auto& leftOut : assignComponentParentTabs (options->projectState))
        log ("Left out: " + leftOut);

    return true;
}

bool ExportManager::ResourceExportThread::writeContainerAlone (const Velmora::Platform::PrivateFolder& folder, const juce::File& shownAs,
                                                               const std::function<bool()>& shouldStop)
{
    // The export form's container goes into its bundle: the bundle's name is the longest.
    if (! beginStage (ExportOptions::bundleSuffix))
        return false;

    status.setProgress (0.1);
    status.setStatusText ("Creating plugin data file...");

    if (! writeContainer (folder, shownAs, shouldStop))
        return false;

    status.setStatusText ("Export complete!");
    status.setProgress (1.0);
    status.setDone (true);
    return true;
}

std::unique_ptr<juce::InputStream> ExportManager::ResourceExportThread::openContainer (juce::String* error) const
{
    if (options == nullptr)
    {
        if (error != nullptr)
            *error = "no export options were given";

        return nullptr;
    }

    return options->workFolder.openForReading (containerName, error);
}

bool ExportManager::ResourceExportThread::runStage (const std::function<bool()>& shouldStop)
{
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };

    if (! beginStage (ExportOptions::publishSuffix))
        return false;

    // The export's last stage: its private folder goes with it, whichever way it ends.
    const juce::ScopeGuard removeWorkFolder { [this] { options->removeWorkFiles(); } };

    status.setProgress (0.1);
    status.setStatusText ("Creating plugin data file...");

    const auto& folder = options->exportFolder;
    const auto target = options->quickExport ? folder.getChildFile (containerName)
                                             : folder.getChildFile (options->pluginName + ".rom");
    log ("Dadaduzo path: " + target.getFullPathName());

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return fail ("Failed to create output directory " + folder.getFullPathName() + ": " + created.getErrorMessage(),
                         "Failed to create output directory " + folder.getFullPathName() + ": " + created.getErrorMessage());

    if (stopped())
        return fail (cancelledText, cancelledText);

    // Written where it is going, in the export's private folder there, never in the temporary
    // folder: a rename then puts it in place (Publish: in the "_Data" folder).
    juce::String error;

    if (! options->makeWorkFolder (&error))
        return fail ("Failed to write instrument data: " + error, "Failed to add instrument to monolith: " + error);

    const auto placedAt = options->quickExport ? target
                                               : folder.getChildFile (options->pluginName + ExportOptions::dataFolderSuffix).getChildFile (containerName);

    if (! writeContainer (options->workFolder, placedAt, shouldStop))
        return false;

    if (options->quickExport)
    {
        status.setStatusText ("Finalizing...");
        status.setProgress (0.9);

        // The container takes the target's place by a rename, the target staying whole until then.
        StagedFiles placed;
        auto written = placed.move (options->workFolder, containerName, [this] (juce::String& why) { return openContainer (&why); }, target);

        if (written.wasOk())
            written = placed.commit();

        options->workFolder.removeFile (containerName);

        if (written.failed())
            return fail ("Failed to write output file: " + written.getErrorMessage(), "Failed write monolith from temp: " + written.getErrorMessage());

        log ("Quick export successful: " + target.getFullPathName());
        writtenFiles.add (target);
        status.setStatusText ("Export complete!");
        status.setProgress (1.0);
        status.setDone (true);
        return true;
    }

    if (! publish (shouldStop))
        return false;

    status.setProgress (1.0);
    status.setDone (true);
    return true;
}

bool ExportManager::ResourceExportThread::writeContainer (const Velmora::Platform::PrivateFolder& work, const juce::File& shownAs,
                                                          const std::function<bool()>& shouldStop)
{
    status.setProgress (0.15);
    status.setStatusText ("Writing instrument data...");

    // Never at a name in a folder others may share, which may be anyone's to plant or swap: a
    // new file in a private folder made where it is going, written and read back through its
    // descriptor. Messages name it where it is going.
    const auto shown = work.getFile().getChildFile (containerName).getFullPathName();
    work.removeFile (containerName);
    log ("Temp monolith path: " + shown);
    log ("Key: " + juce::String ((juce::int32) options->getCipherKey()));

    // Deciphered copies of enciphered samples go beside the container, not to the temporary
    // folder, which is often far smaller.
    Dadaduzo::Writer writer;
    writer.decipherInto (&work);
    const auto fd = work.createFile (containerName);
    const auto opened = fd >= 0 && writer.open (fd, options->getCipherKey(), shownAs);
    const auto why = Velmora::Platform::systemErrorText (errno);

    if (fd >= 0)
        ::close (fd);

    if (! opened)
        return fail ("Failed to write instrument data: could not make " + shown + ": " + why,
                     "Failed to add instrument to monolith: could not make " + shown + ": " + why);

    if (juce::String refused; ! writer.addInstrument (options->projectState, &refused))
    {
        const auto text = refused.isNotEmpty() ? refused : "Failed to write instrument data: " + writer.getWriteError();
        return fail (text, "Failed to add instrument to monolith: " + text);
    }

    status.setProgress (0.3);

    if (options->pluginType == ExportOptions::fxType)
    {
        log ("FX Plugin export - skipping samples");
    }
    else
    {
        status.setStatusText ("Packing samples...");
        juce::String packError;

        if (! writer.addInstrumentSamples (options->projectState, packError, {}, shouldStop))
        {
            const auto text = packError.isNotEmpty() ? packError : juce::String ("Failed to pack samples");
            return fail (text, "Failed to add samples to monolith: " + text);
        }
    }

    status.setProgress (0.5);

    if (options->screenshot != nullptr)
    {
        status.setStatusText ("Adding screenshot...");

        if (! writer.addImage (Dadaduzo::getUniqueID ("SCREENSHOT"), *options->screenshot))
        {
            const auto reason = writer.getWriteError().isNotEmpty() ? ": " + writer.getWriteError() : juce::String (": it could not be encoded");
            return fail ("Failed to add screenshot" + reason, "Failed to add screenshot to monolith" + reason);
        }
    }

    status.setProgress (0.55);

    if (shouldStop && shouldStop())
        return fail (cancelledText, cancelledText);

    return true;
}

bool ExportManager::ResourceExportThread::publish (const std::function<bool()>& shouldStop)
{
    const Opener container = [this] (juce::String& why) { return openContainer (&why); };
    const auto& folder = options->exportFolder;
    const auto& name = options->pluginName;
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };

    // Every output is first written in full beside its target (or, written in the export's
    // private folder, moved beside it). The packages (the bundle zip and the web service's
    // build) are what the user exported: only when all of them are complete, and no stop was
    // asked for, do they replace their targets, and a stop or a failure before that leaves
    // nothing behind. The two places of the container, in application data and in the
    // "_Data" folder, do not fail the export: each only adds a warning to the report when it
    // could not be placed.
    StagedFiles packages, localCopy, portableCopy;

    // A copy of its own, written beside its target: a second name for the one in the export
    // folder would make this account's own copy whatever the export folder lets others make
    // of that one (a team's folder, group-writable).
    status.setStatusText ("Installing plugin data...");
    const auto appDataFolder = FileUtil::getPluginAppDataDir (options->companyName, name);
    const auto installed = appDataFolder.getChildFile (containerName);
    auto localCopied = appDataFolder != juce::File() ? localCopy.copy (container, installed)
                                                     : juce::Result::fail ("no application-data folder");

    if (stopped())
        return fail (cancelledText, cancelledText);

    const auto zipTarget = folder.getChildFile (name + ExportOptions::bundleZipSuffix);

    if (options->exportWindows && options->bundleZipFile != nullptr && options->bundleZipFile->getFile().existsAsFile())
    {
        // The package is the bundle zip with the container in the bundle's Resources folder,
        // so the unpacked bundle finds its data wherever it is put.
        status.setStatusText ("Creating VST3 package...");

        // Written in the export's private folder, then moved beside its target, so that a
        // cut-short export leaves it only where the next one finds it.
        const juce::String packageName (name + ExportOptions::bundleZipSuffix);

        const auto built = [&]
        {
            juce::String why;
            auto data = openContainer (&why);
            const auto bundle = data != nullptr ? options->openWorkFile (options->bundleZipFile->getFile(), &why) : nullptr;

            if (bundle == nullptr)
                return juce::Result::fail (why);

            const auto out = options->workFolder.createOutputStream (packageName, &why);
            auto* written = dynamic_cast<Velmora::Platform::DescriptorOutputStream*> (out.get());

            if (written == nullptr)
                return juce::Result::fail (why);

            ExportZipBuilder package;
            package.setShouldStop (shouldStop);
            package.addEntry (data.release(), 0, ExportManager::containerEntryName (name), juce::Time::getCurrentTime(),
                              ExportZipBuilder::regularFileAttributes);

            // The last close says whether the file system took everything.
            if (package.writeToStreamAfter (*bundle, options->bundleZipFile->getFile(), *written) && written->close())
                return juce::Result::ok();

            // A write the system refused says why; any other failure is the builder's.
            const auto error = package.getOutputError() != 0 ? package.getOutputError() : written->writesOk() ? 0 : written->getError();
            return juce::Result::fail (error != 0 ? "Could not write " + zipTarget.getFullPathName() + ": " + Velmora::Platform::systemErrorText (error)
                                                  : package.getLastError());
        }();

        const Opener package = [this, packageName] (juce::String& why) { return options->workFolder.openForReading (packageName, &why); };
        const auto written = built.wasOk() ? packages.move (options->workFolder, packageName, package, zipTarget) : built;

        if (stopped())
            return fail (cancelledText, cancelledText);

        // The plug-in itself: an export that could not place it has not made it.
        if (written.failed())
            return fail ("Failed to create VST3 package: " + written.getErrorMessage(), "Failed to create VST3 zip in output: " + written.getErrorMessage());
    }

    status.setProgress (0.75);

    // The web service's build is only in a temporary file: keep it before that goes away,
    // moved from the export's private folder where it was downloaded.
    const auto macTarget = folder.getChildFile (name + ExportOptions::macZipSuffix);

    if (options->exportMac && options->serverResultFile != nullptr && options->serverResultFile->getFile().getSize() > 0)
    {
        status.setStatusText ("Saving macOS package...");

        const auto download = options->serverResultFile->getFile();
        const Opener opened = [this, download] (juce::String& why) { return options->openWorkFile (download, &why); };
        const auto saved = options->workFolder.holds (download) ? packages.move (options->workFolder, download.getFileName(), opened, macTarget)
                                                                : packages.copy (opened, macTarget);

        if (saved.failed())
            return fail ("Failed to copy macOS package: " + saved.getErrorMessage(), "Failed to copy macOS package to output: " + saved.getErrorMessage());
    }

    if (stopped())
        return fail (cancelledText, cancelledText);

    // Last, once nothing more reads it in the private folder: the container itself goes into
    // the "_Data" folder by a rename.
    status.setStatusText ("Creating portable data bundle...");
    const auto portableFolder = folder.getChildFile (name + ExportOptions::dataFolderSuffix);
    const auto portable = portableFolder.getChildFile (containerName);
    auto portableCopied = portableCopy.move (options->workFolder, containerName, container, portable);

    if (stopped())
        return fail (cancelledText, cancelledText);

    if (const auto committed = packages.commit(); committed.failed())
        return fail ("Failed to place the exported files: " + committed.getErrorMessage(),
                     "Failed to place the exported files: " + committed.getErrorMessage());

    if (localCopied.wasOk())
        localCopied = localCopy.commit();

    if (portableCopied.wasOk())
        portableCopied = portableCopy.commit();

    writtenFiles.clear();

    if (localCopied.wasOk())
    {
        writtenFiles.add (installed);
        log ("Plugin data installed for local testing: " + installed.getFullPathName());
    }
    else
    {
        log ("Warning: Failed to install plugin data for local testing: " + localCopied.getErrorMessage());
    }

    if (portableCopied.wasOk())
    {
        writtenFiles.add (portable);
        log ("Portable data bundle created: " + portableFolder.getFullPathName());
    }
    else
    {
        log ("Warning: Failed to create portable data bundle: " + portableCopied.getErrorMessage());
    }

    writtenFiles.addArray (packages.getTargets());

    if (writtenFiles.contains (zipTarget))
        log ("VST3 package created: " + zipTarget.getFullPathName());

    if (writtenFiles.contains (macTarget))
        log ("macOS package created: " + macTarget.getFullPathName());

    status.setProgress (0.95);
    options->workFolder.removeFile (containerName);

    for (const auto* file : { options->serverResultFile.get(), options->bundleZipFile.get() })
        if (file != nullptr)
            Velmora::Platform::deleteItem (file->getFile());

    status.setStatusText ("Export complete!");

    log ("=== EXPORT SUCCESSFUL ===");

    if (localCopied.wasOk())
        log ("Plugin data installed to: " + appDataFolder.getFullPathName());

    log ({});
    log ("Output files:");

    if (const auto clap = folder.getChildFile (name + ".clap"); clap.existsAsFile())
        log ("  CLAP: " + clap.getFullPathName());

    if (zipTarget.existsAsFile())
        log ("  VST3: " + zipTarget.getFullPathName());

    if (options->exportMac && macTarget.existsAsFile())
        log ("  macOS: " + macTarget.getFullPathName());

    log ({});
    log ("INSTALLATION:");
    log ("  CLAP: Copy .clap to " + Velmora::Platform::getFolder (Velmora::Platform::Folder::commonVST3).getSiblingFile (".clap").getFullPathName());
    log ("  VST3: Extract zip and copy .vst3 folder to " + Velmora::Platform::getFolder (Velmora::Platform::Folder::commonVST3).getFullPathName());
    return true;
}
