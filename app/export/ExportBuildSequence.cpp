// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportBuildSequence.h"

#include "export/BundleArchive.h"
#include "export/ExportOptions.h"
#include "export/ExportServiceSettings.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

// Drives one export from the manager's options to its finished files. runSequence does the work
// step by step, either on this object's thread through run or on the caller's, and leaves through
// end, which cleans up and publishes the outcome. The bundle and remote steps come first because
// the data stage, which shares the manager's memory log, delivers the final files. Other threads
// follow along through atomic flags and the status text; the product list is plain data, to be
// read after the end.
ExportBuildSequence::ExportBuildSequence (ExportManager& m)
    : juce::Thread ("ExportBuild"),
      manager (m),
      dataStage (std::make_unique<ExportManager::ResourceExportThread> (m.getMemoryLog()))
{
}

ExportBuildSequence::~ExportBuildSequence()
{
    // Requests a stop and waits without a time limit, because run uses members that are about to
    // be destroyed.
    stopThread (-1);
}

void ExportBuildSequence::run()
{
    runSequence ([this] { return threadShouldExit(); });
}

juce::String ExportBuildSequence::getStatusText() const
{
    // The data stage keeps a status text of its own, which stands in for the sequence's text only
    // while that stage runs.
    return dataStageRunning ? dataStage->getStatusText() : status.getStatusText();
}

// Success, failure and cancellation all finish here, so clean-up and flags are handled alike. The
// result is passed through unchanged, which lets runSequence write "return end (...)".
bool ExportBuildSequence::end (bool ok, const juce::String& text)
{
    // Cleared first, so that getStatusText goes back to the sequence's own text, which receives
    // the final message below.
    dataStageRunning = false;
    removeTemporaryFiles();

    // What it found of exports cut short before it is said whichever way it ends.
    const auto& leftovers = manager.getOptions().leftovers;

    if (leftovers.isNotEmpty())
        manager.log (leftovers);

    status.setStatusText (leftovers.isNotEmpty() ? text + "\n" + leftovers : text);
    status.setDone (ok);

    if (! ok)
        manager.log (text);

    // The order matters: a polling thread that sees finished as true must already find the right
    // value in success and a complete product list.
    success = ok;
    finished = true;
    return ok;
}

// An export leaves none of its temporary files behind, nor the private folder they were in.
void ExportBuildSequence::removeTemporaryFiles()
{
    manager.getOptions().removeWorkFiles();
}

bool ExportBuildSequence::runSequence (const std::function<bool()>& shouldStop)
{
    // An empty shouldStop counts as a run that cannot be cancelled.
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };
    const juce::String cancelled ("Export failed: Export cancelled");
    auto& options = manager.getOptions();

    // Results of an earlier run are cleared before the first step, so the same object can run
    // again.
    finished = false;
    success = false;
    options.leftovers.clear();
    nothingMade = false;
    products.clear();
    status.reset();
    status.setStatusText ("Checking export settings...");
    phase = Phase::checking;

    if (const auto valid = options.validate(); valid.failed())
        return end (false, "Export failed: " + valid.getErrorMessage());

    status.setStatusText ("Building plugin identity...");
    VelmoraPluginInfo::Data identity;
    options.buildIdentity (identity);

    const auto hostPlatform = Velmora::Platform::getPlatformName();
    bool bundleBuilt = false, macBuilt = false;

    // A quick export takes neither this branch nor the macOS one; it goes from the checks straight
    // to the data stage.
    if (! options.quickExport && options.exportWindows)
    {
        if (stopped())
            return end (false, cancelled);

        phase = Phase::bundle;
        status.setStatusText ("Building VST3 bundle...");

        // Written into the export's private folder in the export folder, through its
        // descriptor; it becomes the package there, so messages name it as that.
        juce::String error;
        options.bundleZipFile = options.createWorkFile (".zip", &error);
        const auto package = options.exportFolder.getChildFile (options.pluginName + ExportManager::ExportOptions::bundleZipSuffix);
        auto built = options.bundleZipFile != nullptr
                         ? BundleArchive::writeInto (manager, options.workFolder, options.bundleZipFile->getFile().getFileName(),
                                                     identity, nullptr, shouldStop, package)
                         : juce::Result::fail ("No private folder for the bundle zip could be made: " + error);

        if (options.bundleZipFile == nullptr)
            manager.log ("ERROR: " + built.getErrorMessage());

        if (built.failed())
        {
            // A stop request can surface as a failed write, so it is asked about first. A
            // cancelled export then says so and lists no failed product.
            if (stopped())
                return end (false, cancelled);

            products.push_back ({ hostPlatform, Product::Outcome::failed, "VST3 export failed: " + built.getErrorMessage() });
            return end (false, "Export failed: VST3 export failed: " + built.getErrorMessage());
        }

        bundleBuilt = true;
        manager.log ("VST3 export successful");

        if (! options.exportMac)
            manager.log ("Windows-only export: proceeding to resource export");
    }

    if (! options.quickExport && options.exportMac)
    {
        if (stopped())
            return end (false, cancelled);

        phase = Phase::remote;
        status.setStatusText ("Waiting for plugin export on server");

        auto mac = remoteStage ? remoteStage (identity, shouldStop)
                               : Product { "macOS", Product::Outcome::skipped, noServiceReason() };
        // Set here whatever the stage returned, because the loop after the data stage finds the
        // product by this name.
        mac.platform = "macOS";

        if (stopped())
            return end (false, cancelled);

        // Listed before its outcome is judged, so a failed build also appears among the products.
        products.push_back (mac);

        if (mac.outcome == Product::Outcome::failed)
            return end (false, "Export failed: Server export failed");

        // A skipped macOS build does not end the export by itself: with a bundle built it goes on,
        // and without one the check below ends it.
        if (mac.outcome == Product::Outcome::skipped)
            manager.log ("macOS: skipped - " + mac.detail);

        macBuilt = mac.outcome == Product::Outcome::made;
    }

    // A publish export that could make none of its products has nothing to deliver.
    if (! options.quickExport && ! bundleBuilt && ! macBuilt)
    {
        // Failed products have returned earlier, so only skipped or unselected ones lead here. The
        // flag tells this end apart from an error.
        nothingMade = true;
        return end (false, "Export failed: no plug-in was made");
    }

    if (stopped())
        return end (false, cancelled);

    dataStage->setOptions (&options);
    phase = Phase::data;
    dataStageRunning = true;
    // Runs the stage on the current thread and returns when it is done, so its text and file list
    // can be read right after.
    const auto ok = dataStage->runStage (shouldStop);
    const auto text = dataStage->getStatusText();

    if (ok)
    {
        const auto& written = dataStage->getWrittenFiles();
        const auto folder = options.exportFolder;

        if (options.quickExport)
            products.push_back ({ quickTestProduct, Product::Outcome::made, folder.getChildFile (ExportManager::containerFileName).getFullPathName() });

        // Until now the bundle was only a work file, so it counts as made only if the data stage
        // lists the final zip among its written files. It goes to the front: a list holding macOS
        // becomes the host platform, then macOS.
        if (bundleBuilt)
        {
            const auto zip = folder.getChildFile (options.pluginName + ExportManager::ExportOptions::bundleZipSuffix);
            products.insert (products.begin(), written.contains (zip) ? Product { hostPlatform, Product::Outcome::made, zip.getFullPathName() }
                                                                      : Product { hostPlatform, Product::Outcome::failed, "the package was not written" });
        }

        // Replaces the detail given by the remote stage with the path of the macOS zip in the
        // export folder.
        for (auto& product : products)
            if (product.platform == "macOS" && product.outcome == Product::Outcome::made)
                product.detail = folder.getChildFile (options.pluginName + ExportManager::ExportOptions::macZipSuffix).getFullPathName();
    }

    return end (ok, ok ? text : "Export failed: " + text);
}

juce::String ExportBuildSequence::noServiceReason()
{
    return "no export service is set (" + ExportServiceSettings::whereTheAddressIsSet() + ")";
}
