// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportBuildSequence.h"

#include "export/ExportOptions.h"

ExportBuildSequence::ExportBuildSequence (ExportManager& m)
    : juce::Thread ("ExportBuild"),
      manager (m),
      dataStage (std::make_unique<ExportManager::ResourceExportThread> (m.getMemoryLog()))
{
}

ExportBuildSequence::~ExportBuildSequence()
{
    stopThread (-1);
}

void ExportBuildSequence::run()
{
    runSequence ([this] { return threadShouldExit(); });
}

juce::String ExportBuildSequence::getStatusText() const
{
    return dataStageRunning ? dataStage->getStatusText() : status.getStatusText();
}

bool ExportBuildSequence::end (bool ok, const juce::String& text)
{
    dataStageRunning = false;
    status.setStatusText (text);
    status.setDone (ok);

    if (! ok)
        manager.log (text);

    success = ok;
    finished = true;
    return ok;
}

bool ExportBuildSequence::runSequence (const std::function<bool()>& shouldStop)
{
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };
    auto& options = manager.getOptions();

    finished = false;
    success = false;
    status.reset();
    status.setStatusText ("Checking export settings...");
    phase = Phase::checking;

    if (const auto valid = options.validate(); valid.failed())
        return end (false, "Export failed: " + valid.getErrorMessage());

    status.setStatusText ("Building plugin identity...");
    VelmoraPluginInfo::Data identity;
    identity.init (options.pluginName, options.companyName, options.uniqueCode);

    if (! options.quickExport && options.exportWindows)
    {
        if (stopped())
            return end (false, "Export failed: Export cancelled");

        phase = Phase::bundle;
        status.setStatusText ("Building VST3 bundle...");
        options.bundleZipFile = std::make_unique<juce::TemporaryFile> (".zip");

        if (! manager.exportWindowsVST3 (options.bundleZipFile->getFile(), identity))
            return end (false, "Export failed: VST3 export failed");

        manager.log ("VST3 export successful");

        if (! options.exportMac)
            manager.log ("Windows-only export: proceeding to resource export");
    }

    if (! options.quickExport && options.exportMac && remoteStage)
    {
        if (stopped())
            return end (false, "Export failed: Export cancelled");

        phase = Phase::remote;
        status.setStatusText ("Waiting for plugin export on server");

        if (! remoteStage (identity, shouldStop))
            return end (false, stopped() ? juce::String ("Export failed: Export cancelled")
                                         : juce::String ("Export failed: Server export failed"));
    }

    if (stopped())
        return end (false, "Export failed: Export cancelled");

    dataStage->setOptions (&options);
    phase = Phase::data;
    dataStageRunning = true;
    const auto ok = dataStage->runStage (shouldStop);
    const auto text = dataStage->getStatusText();

    return end (ok, ok ? text : "Export failed: " + text);
}
