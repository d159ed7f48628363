// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ResourceExportThread.h"

#include "export/ExportOptions.h"
#include "export/ExportZipBuilder.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/FileUtil.h"
#include "shell/ComponentParentTabs.h"
#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    const juce::String containerName ("PluginData.rom");
    const juce::String cancelledText ("Export cancelled");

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

            for (int i = madeFolders.size(); --i >= 0;)
                if (Velmora::Platform::isEmptyFolder (madeFolders[i]))
                    Velmora::Platform::deleteItem (madeFolders[i]);
        }

        /** A copy of `source` that will replace `target`. */
        juce::Result copy (const juce::File& source, const juce::File& target)
        {
            return write (target, [&source] (juce::OutputStream& out)
            {
                juce::FileInputStream in (source);

                if (! in.openedOk())
                    return juce::Result::fail ("Could not read " + source.getFullPathName());

                const auto size = in.getTotalLength();
                return out.writeFromInputStream (in, -1) == size ? juce::Result::ok()
                                                                 : juce::Result::fail ("Could not copy " + source.getFullPathName());
            });
        }

        /** Whatever `writer` writes will replace `target`. */
        juce::Result write (const juce::File& target, const std::function<juce::Result (juce::OutputStream&)>& writer)
        {
            const auto parent = target.getParentDirectory();

            if (! parent.isDirectory())
            {
                if (const auto created = parent.createDirectory(); created.failed())
                    return created;

                madeFolders.add (parent);
            }

            auto temporary = std::make_unique<Velmora::FileReplacement::StagedFile> (target);

            if (temporary->getStatus().failed())
                return temporary->getStatus();

            juce::Result result = juce::Result::ok();

            {
                // Through the descriptor that made the file: its name is never opened again.
                const auto out = temporary->createOutputStream();

                if (out == nullptr)
                    return juce::Result::fail ("Could not write beside " + target.getFullPathName() + ": " + juce::String (std::strerror (errno)));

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
        std::vector<std::unique_ptr<Velmora::FileReplacement::StagedFile>> files;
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

bool ExportManager::ResourceExportThread::writeContainerTo (const juce::File& target, const std::function<bool()>& shouldStop)
{
    // The export form's container goes into its bundle: the bundle's name is the longest.
    if (! beginStage (ExportOptions::bundleSuffix))
        return false;

    status.setProgress (0.1);
    status.setStatusText ("Creating plugin data file...");
    log ("Dadaduzo path: " + target.getFullPathName());

    if (const auto created = target.getParentDirectory().createDirectory(); created.failed())
        return fail ("Failed to create output directory", "Failed to create output directory: " + created.getErrorMessage());

    Velmora::FileReplacement::StagedFile temporary (target);

    if (temporary.getStatus().failed())
        return fail ("Failed to write output file", "Failed write monolith from temp: " + temporary.getStatus().getErrorMessage());

    if (! writeContainer (temporary.getFile(), shouldStop))
        return false;

    if (const auto placed = temporary.commit(); placed.failed())
        return fail ("Failed to write output file", "Failed write monolith from temp: " + placed.getErrorMessage());

    status.setStatusText ("Export complete!");
    status.setProgress (1.0);
    status.setDone (true);
    return true;
}

bool ExportManager::ResourceExportThread::runStage (const std::function<bool()>& shouldStop)
{
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };

    if (! beginStage (ExportOptions::publishSuffix))
        return false;

    status.setProgress (0.1);
    status.setStatusText ("Creating plugin data file...");

    const auto& folder = options->exportFolder;
    const auto target = options->quickExport ? folder.getChildFile (containerName)
                                             : folder.getChildFile (options->pluginName + ".rom");
    log ("Dadaduzo path: " + target.getFullPathName());

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return fail ("Failed to create output directory", "Failed to create output directory: " + created.getErrorMessage());

    if (stopped())
        return fail (cancelledText, cancelledText);

    Velmora::FileReplacement::StagedFile temporary (target);

    if (temporary.getStatus().failed())
        return fail ("Failed to write output file", "Failed write monolith from temp: " + temporary.getStatus().getErrorMessage());

    log ("Temp monolith path: " + temporary.getFile().getFullPathName());
    log ("Key: " + juce::String ((juce::int32) options->getCipherKey()));

    if (! writeContainer (temporary.getFile(), shouldStop))
        return false;

    if (options->quickExport)
    {
        status.setStatusText ("Finalizing...");
        status.setProgress (0.9);

        if (const auto placed = temporary.commit(); placed.failed())
            return fail ("Failed to write output file", "Failed write monolith from temp: " + placed.getErrorMessage());

        log ("Quick export successful: " + target.getFullPathName());
        writtenFiles.add (target);
        status.setStatusText ("Export complete!");
        status.setProgress (1.0);
        status.setDone (true);
        return true;
    }

    if (! publish (temporary.getFile(), shouldStop))
        return false;

    status.setProgress (1.0);
    status.setDone (true);
    return true;
}

bool ExportManager::ResourceExportThread::writeContainer (const juce::File& temporary, const std::function<bool()>& shouldStop)
{
    status.setProgress (0.15);
    status.setStatusText ("Writing instrument data...");

    Dadaduzo::Writer writer;

    if (! writer.open (temporary, options->getCipherKey(), false))
        return fail ("Failed to write instrument data", "Failed to add instrument to monolith");

    if (juce::String error; ! writer.addInstrument (options->projectState, &error))
        return fail (error.isNotEmpty() ? error : juce::String ("Failed to write instrument data"),
                     "Failed to add instrument to monolith" + (error.isNotEmpty() ? ": " + error : juce::String()));

    status.setProgress (0.3);

    if (options->pluginType == ExportOptions::fxType)
    {
        log ("FX Plugin export - skipping samples");
    }
    else
    {
        status.setStatusText ("Packing samples...");
        juce::String error;

        if (! writer.addInstrumentSamples (options->projectState, error, {}, shouldStop))
        {
            const auto text = error.isNotEmpty() ? error : juce::String ("Failed to pack samples");
            return fail (text, "Failed to add samples to monolith: " + text);
        }
    }

    status.setProgress (0.5);

    if (options->screenshot != nullptr)
    {
        status.setStatusText ("Adding screenshot...");

        if (! writer.addImage (Dadaduzo::getUniqueID ("SCREENSHOT"), *options->screenshot))
            return fail ("Failed to add screenshot", "Failed to add screenshot to monolith");
    }

    status.setProgress (0.55);

    if (shouldStop && shouldStop())
        return fail (cancelledText, cancelledText);

    return true;
}

bool ExportManager::ResourceExportThread::publish (const juce::File& temporary, const std::function<bool()>& shouldStop)
{
    const auto& folder = options->exportFolder;
    const auto& name = options->pluginName;
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };

    // Every output is first written in full beside its target. The packages (the bundle zip
    // and the web service's build) are what the user exported: only when all of them are
    // complete, and no stop was asked for, do they replace their targets, and a stop or a
    // failure before that leaves nothing behind. The two copies of the container in
    // application data and in the "_Data" folder do not fail the export: each only adds a
    // warning to the report when it could not be placed.
    StagedFiles packages, localCopy, portableCopy;

    status.setStatusText ("Installing plugin data...");
    const auto appDataFolder = FileUtil::getPluginAppDataDir (options->companyName, name);
    const auto installed = appDataFolder.getChildFile (containerName);
    auto localCopied = appDataFolder != juce::File() ? localCopy.copy (temporary, installed)
                                                     : juce::Result::fail ("no application-data folder");

    if (stopped())
        return fail (cancelledText, cancelledText);

    status.setStatusText ("Creating portable data bundle...");
    const auto portableFolder = folder.getChildFile (name + ExportOptions::dataFolderSuffix);
    const auto portable = portableFolder.getChildFile (containerName);
    auto portableCopied = portableCopy.copy (temporary, portable);

    status.setProgress (0.75);

    if (stopped())
        return fail (cancelledText, cancelledText);

    const auto zipTarget = folder.getChildFile (name + ExportOptions::bundleZipSuffix);

    if (options->exportWindows && options->bundleZipFile != nullptr && options->bundleZipFile->getFile().existsAsFile())
    {
        // The package is the bundle zip with the container in the bundle's Resources folder,
        // so the unpacked bundle finds its data wherever it is put.
        status.setStatusText ("Creating VST3 package...");
        ExportZipBuilder package;
        package.setShouldStop (shouldStop);
        package.addFile (temporary, 0, ExportManager::containerEntryName (name), ExportZipBuilder::regularFileAttributes);

        const auto written = packages.write (zipTarget, [&] (juce::OutputStream& out)
        {
            return package.writeToStreamAfter (options->bundleZipFile->getFile(), out)
                       ? juce::Result::ok() : juce::Result::fail (package.getLastError());
        });

        if (stopped())
            return fail (cancelledText, cancelledText);

        // The plug-in itself: an export that could not place it has not made it.
        if (written.failed())
            return fail ("Failed to create VST3 package: " + written.getErrorMessage(), "Failed to create VST3 zip in output: " + written.getErrorMessage());
    }

    // The web service's build is only in a temporary file: keep it before that goes away.
    const auto macTarget = folder.getChildFile (name + ExportOptions::macZipSuffix);

    if (options->exportMac && options->serverResultFile != nullptr && options->serverResultFile->getFile().getSize() > 0)
    {
        status.setStatusText ("Saving macOS package...");

        if (const auto copied = packages.copy (options->serverResultFile->getFile(), macTarget); copied.failed())
            return fail ("Failed to copy macOS package: " + copied.getErrorMessage(), "Failed to copy macOS package to output: " + copied.getErrorMessage());
    }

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
        log ("Warning: Failed to create portable data bundle");
    }

    writtenFiles.addArray (packages.getTargets());

    if (writtenFiles.contains (zipTarget))
        log ("VST3 package created: " + zipTarget.getFullPathName());

    if (writtenFiles.contains (macTarget))
        log ("macOS package created: " + macTarget.getFullPathName());

    status.setProgress (0.95);
    Velmora::Platform::deleteItem (temporary);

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
