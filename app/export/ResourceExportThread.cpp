// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ResourceExportThread.h"

#include "export/ExportOptions.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/FileUtil.h"
#include "shell/ComponentParentTabs.h"
#include "Utils/Platform.h"

namespace
{
    const juce::String containerName ("PluginData.rom");
    const juce::String cancelledText ("Export cancelled");

    /** Replaces `target` by a copy of `source` through a temporary file beside the target, so
        a failed copy leaves the previous file whole. */
    juce::Result replaceWithCopy (const juce::File& source, const juce::File& target)
    {
        if (! target.getParentDirectory().isDirectory())
            if (const auto created = target.getParentDirectory().createDirectory(); created.failed())
                return created;

        juce::TemporaryFile temporary (target);

        if (! source.copyFileTo (temporary.getFile()) || temporary.getFile().getSize() != source.getSize())
            return juce::Result::fail ("Could not copy " + source.getFullPathName() + " to " + target.getFullPathName());

        if (! temporary.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("Could not replace " + target.getFullPathName());

        return juce::Result::ok();
    }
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

bool ExportManager::ResourceExportThread::runStage (const std::function<bool()>& shouldStop)
{
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };

    status.setProgress (0.0);
    status.setDone (false);
    status.setStatusText ("Starting export...");
    log ("Starting export...");

    if (options == nullptr)
        return fail ("Nothing to export", "No export options were given");

    // The names become folder and file names: refuse any that could lead elsewhere.
    if (const auto valid = options->validate(); valid.failed())
        return fail (valid.getErrorMessage(), "Invalid export settings: " + valid.getErrorMessage());

    status.setStatusText ("Exporting GUI assets...");
    status.setProgress (0.05);
    for (const auto& leftOut : assignComponentParentTabs (options->projectState))
        log ("Left out: " + leftOut);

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

    juce::TemporaryFile temporary (target);
    log ("Temp monolith path: " + temporary.getFile().getFullPathName());

    if (! writeContainer (temporary.getFile(), shouldStop))
        return false;

    if (options->quickExport)
    {
        status.setStatusText ("Finalizing...");
        status.setProgress (0.9);

        if (! temporary.overwriteTargetFileWithTemporary())
            return fail ("Failed to write output file", "Failed write monolith from temp");

        log ("Quick export successful: " + target.getFullPathName());
        status.setStatusText ("Export complete!");
        status.setProgress (1.0);
        status.setDone (true);
        return true;
    }

    if (! publish (temporary.getFile()))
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

    if (! writer.open (temporary, options->getCipherKey(), false) || ! writer.addInstrument (options->projectState))
        return fail ("Failed to write instrument data", "Failed to add instrument to monolith");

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

bool ExportManager::ResourceExportThread::publish (const juce::File& temporary)
{
    const auto& folder = options->exportFolder;
    const auto& name = options->pluginName;

    status.setStatusText ("Installing plugin data...");
    const auto appDataFolder = FileUtil::getPluginAppDataDir (options->companyName, name);

    if (appDataFolder == juce::File())
        return fail ("Failed to install plugin data", "Failed to install plugin data: no application-data folder");

    const auto installed = appDataFolder.getChildFile (containerName);

    if (const auto copied = replaceWithCopy (temporary, installed); copied.failed())
        return fail ("Failed to install plugin data: " + copied.getErrorMessage(), "Failed to install plugin data: " + copied.getErrorMessage());

    log ("Plugin data installed for local testing: " + installed.getFullPathName());

    status.setStatusText ("Creating portable data bundle...");
    const auto portableFolder = folder.getChildFile (name + "_Data");

    if (const auto copied = replaceWithCopy (temporary, portableFolder.getChildFile (containerName)); copied.failed())
        return fail ("Failed to create portable data bundle: " + copied.getErrorMessage(),
                     "Failed to create portable data bundle: " + copied.getErrorMessage());

    log ("Portable data bundle created: " + portableFolder.getFullPathName());
    status.setProgress (0.75);

    const auto zipTarget = folder.getChildFile (name + "_VST3.zip");

    if (options->exportWindows && options->bundleZipFile != nullptr && options->bundleZipFile->getFile().existsAsFile())
    {
        status.setStatusText ("Creating VST3 package...");

        if (const auto copied = replaceWithCopy (options->bundleZipFile->getFile(), zipTarget); copied.failed())
            return fail ("Failed to copy VST3 package: " + copied.getErrorMessage(), "Failed to copy VST3 zip to output: " + copied.getErrorMessage());

        log ("VST3 package created: " + zipTarget.getFullPathName());
    }

    // The web service's build is only in a temporary file: keep it before that goes away.
    const auto macTarget = folder.getChildFile (name + "_macOS.zip");

    if (options->exportMac && options->serverResultFile != nullptr && options->serverResultFile->getFile().getSize() > 0)
    {
        status.setStatusText ("Saving macOS package...");

        if (const auto copied = replaceWithCopy (options->serverResultFile->getFile(), macTarget); copied.failed())
            return fail ("Failed to copy macOS package: " + copied.getErrorMessage(), "Failed to copy macOS package to output: " + copied.getErrorMessage());

        log ("macOS package created: " + macTarget.getFullPathName());
    }

    status.setProgress (0.95);
    temporary.deleteFile();

    for (const auto* file : { options->serverResultFile.get(), options->bundleZipFile.get() })
        if (file != nullptr)
            file->getFile().deleteFile();

    status.setStatusText ("Export complete!");

    log ("=== EXPORT SUCCESSFUL ===");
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
