// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportManager.h"
#include "export/ExportStatus.h"
#include "export/ResourceExportThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** One whole export from the manager's current options, in order: the settings are checked,
    the identity record is built, the bundle zip is written (when the platform the program
    runs on is selected), the remote stage runs (when macOS is selected) and the data-file
    stage writes and places the container and the zip, which carries the container too.

    A publish export keeps a list of the products it was asked for: each one made (with its
    file), skipped (with the reason, such as no export service being set) or failed. An export
    whose products were all skipped has made nothing and ends as failed before any file is
    written. The bundle zip, the web service's build and the data container are written into
    a folder made private for the export in the export folder (ExportOptions::workFolder),
    never into the temporary folder; whichever way the export ends, that folder goes with
    them.

    Runs on its own thread "ExportBuild" (`startThread`, `signalThreadShouldExit` to cancel)
    or on the calling thread (`runSequence`). The status text, the step, the data-file stage's
    progress and the outcome can be read from any thread while it runs; a window polls them.
    The manager and its options must outlive the sequence and stay unchanged while it runs.
*/
class ExportBuildSequence final : public juce::Thread
{
public:
    explicit ExportBuildSequence (ExportManager& manager);
    ~ExportBuildSequence() override;

    void run() override;

    /** The whole sequence on the calling thread; `shouldStop` is polled between steps and
        while samples are packed. True when everything was written. */
    bool runSequence (const std::function<bool()>& shouldStop = {});

    juce::String getStatusText() const;

    /** True once the sequence has ended (either way); `succeeded` tells which. */
    bool isFinished() const noexcept  { return finished.load(); }
    bool succeeded() const noexcept   { return success.load(); }

    /** The step the sequence is in; after the end, the step it ended in. */
    enum class Phase { notStarted, checking, bundle, remote, data };
    Phase getPhase() const noexcept { return phase.load(); }

    /** The progress of the data-file stage alone, 0 to 1. */
    double getDataStageProgress() const noexcept { return dataStage->getProgress(); }

    using Product = ExportProduct;

    static constexpr const char* quickTestProduct = "Test data for the installed Velmora";

    /** Why the macOS build is skipped when no export web service is set, and where its address
        is set: the key in the program's settings file, as this system places that file (see
        ExportServiceSettings), or the variable. Short enough for the status window. */
    static juce::String noServiceReason();

    /** The products of the export so far; complete once `isFinished` is true. Read it only
        then (the sequence's thread writes it while it runs). */
    const std::vector<Product>& getProducts() const noexcept { return products; }

    /** True when the export ended because none of the products it was asked for could be
        made (every one of them skipped). */
    bool madeNothing() const noexcept { return nothingMade.load(); }

    /** The files the data-file stage wrote (complete once finished). */
    const juce::Array<juce::File>& getWrittenFiles() const noexcept { return dataStage->getWrittenFiles(); }

    /** A step between the bundle and the data-file stage for a publish export with macOS
        selected: it runs on the sequence's thread, gets the stop request and the identity
        record, and tells what became of the macOS product; a failed one ends the export as
        failed. Without a remote stage the macOS product is skipped for want of a service.
        Set before the sequence starts. */
    using RemoteStage = std::function<Product (const VelmoraPluginInfo::Data&, const std::function<bool()>& shouldStop)>;
    void setRemoteStage (RemoteStage stage) { remoteStage = std::move (stage); }

private:
    bool end (bool ok, const juce::String& text);
    void removeTemporaryFiles();

    ExportManager& manager;
    ExportStatus status;
    std::unique_ptr<ExportManager::ResourceExportThread> dataStage;
    RemoteStage remoteStage;
    std::atomic<Phase> phase { Phase::notStarted };
    std::atomic<bool> dataStageRunning { false };
    std::atomic<bool> finished { false };
    std::atomic<bool> success { false };
    std::atomic<bool> nothingMade { false };
    std::vector<Product> products;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportBuildSequence)
};
