// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Export/ExportManager.h"
#include "Export/ExportStatus.h"
#include "Export/ResourceExportThread.h"

#include <atomic>
#include <functional>
#include <memory>

/** One whole export from the manager's current options, in order: the settings are checked,
    the identity record is built, the bundle zip is written (when Windows is selected) and the
    data-file stage writes and places the container and the zip.

    Runs on its own thread "ExportBuild" (`startThread`, `signalThreadShouldExit` to cancel)
    or on the calling thread (`runSequence`). The status text, progress (0 to 1 over the whole
    sequence) and the outcome can be read from any thread while it runs; a window polls them.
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
    double getProgress() const;

    /** True once the sequence has ended (either way); `succeeded` tells which. */
    bool isFinished() const noexcept  { return finished.load(); }
    bool succeeded() const noexcept   { return success.load(); }

    /** The share of the progress bar the bundle takes before the data-file stage. */
    static constexpr double bundleShare = 0.2;

private:
    bool end (bool ok, const juce::String& text);

    ExportManager& manager;
    ExportStatus status;
    std::unique_ptr<ExportManager::ResourceExportThread> dataStage;
    std::atomic<bool> dataStageRunning { false };
    std::atomic<bool> finished { false };
    std::atomic<bool> success { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportBuildSequence)
};
