// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportManager.h"
#include "export/ExportStatus.h"
#include "export/ResourceExportThread.h"

#include <atomic>
#include <functional>
#include <memory>

/** One whole export from the manager's current options, in order: the settings are checked,
    the identity record is built, the bundle zip is written (when Windows is selected), the
    remote stage runs (when macOS is selected and one is set) and the data-file stage writes
    and places the container and the zip.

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

    /** A step between the bundle and the data-file stage for a publish export with macOS
        selected: it runs on the sequence's thread, gets the stop request and the identity
        record, and returns false to end the export as failed. Set before the sequence starts. */
    using RemoteStage = std::function<bool (const VelmoraPluginInfo::Data&, const std::function<bool()>& shouldStop)>;
    void setRemoteStage (RemoteStage stage) { remoteStage = std::move (stage); }

private:
    bool end (bool ok, const juce::String& text);

    ExportManager& manager;
    ExportStatus status;
    std::unique_ptr<ExportManager::ResourceExportThread> dataStage;
    RemoteStage remoteStage;
    std::atomic<Phase> phase { Phase::notStarted };
    std::atomic<bool> dataStageRunning { false };
    std::atomic<bool> finished { false };
    std::atomic<bool> success { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportBuildSequence)
};
