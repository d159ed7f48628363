// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportManager.h"
#include "export/ExportStatus.h"

#include <functional>
#include <memory>

namespace Velmora::Platform { class PrivateFolder; }

/** The last stage of every export: writes the exported instrument into one data container
    (instrument tree, re-encoded samples for an instrument, the screenshot) and puts it, and in
    the publish route the bundle zip, where the plug-in and the user find them.

    Quick route: F/PluginData.rom replaced. Publish route, with F the export folder, N the
    plug-in and C the company name: application data/C/N/PluginData.rom,
    F/N_Data/PluginData.rom, F/N_VST3.zip (the bundle zip with the container added as
    N.vst3/Contents/Resources/PluginData.rom) and, when the web service built one,
    F/N_macOS.zip. The container is written once, in the export's private folder
    (ExportOptions::workFolder) made in F, never in the temporary folder nor at a name in F,
    and written and read back through its descriptor; it then takes its target's place by a
    rename (F/PluginData.rom, F/N_Data/PluginData.rom), as the web service's build does
    F/N_macOS.zip. Only the bundle zip, which holds it, and the application-data copy are
    written again, each beside its own target. Each output is complete beside its target
    first. The packages (the zips) replace their targets only once all are complete; a stop
    or a failure before that leaves none of them, and ends the stage as failed with the
    reason as its status text. The two places of the container other than the zip only add
    a warning to the report when it cannot be put there. Nothing is written outside F and the
    application-data folder C/N.

    The manager creates one per data-file stage, sets the options and starts it; `run` executes
    once on the thread "ResourceExportThread". `runStage` runs the same steps on the calling
    thread (the build sequence and tests use it). The status is read from any thread.
*/
class ExportManager::ResourceExportThread final : public juce::Thread
{
public:
    explicit ResourceExportThread (VMemoryLog& memoryLog);
    ~ResourceExportThread() override;

    /** What to export; the manager keeps the options alive and unchanged while this runs. */
    void setOptions (ExportOptions* newOptions) noexcept { options = newOptions; }

    void run() override;

    /** The steps of `run` on the calling thread. `shouldStop` is asked between steps and while
        the samples are packed; a stop ends the stage as failed ("Export cancelled"). Returns
        whether the stage succeeded (the done flag). */
    bool runStage (const std::function<bool()>& shouldStop = {});

    const ExportStatus& getStatus() const noexcept { return status; }
    bool isDone() const noexcept { return status.isDone(); }
    juce::String getStatusText() const { return status.getStatusText(); }
    double getProgress() const noexcept { return status.getProgress(); }

    /** Writes the data container alone, with the same checks and content as the stage, as
        the new file `ExportManager::containerFileName` of `folder` (a private folder made
        where it is going, which the caller moves it from), for routes that place it
        themselves (the export form puts it into the bundle). Messages name it as `shownAs`,
        the place it is going. False, with the reason as the status text, when it could not be
        written whole. Calling thread. */
    bool writeContainerAlone (const Velmora::Platform::PrivateFolder& folder, const juce::File& shownAs,
                              const std::function<bool()>& shouldStop = {});

    /** The container the stage wrote, read through the descriptor of the export's private
        folder while it is there; null, with the reason in `error`, when there is none. */
    std::unique_ptr<juce::InputStream> openContainer (juce::String* error = nullptr) const;

    /** The files the last successful run wrote or replaced (a copy that only warned is not
        among them). Read it once the stage has ended. */
    const juce::Array<juce::File>& getWrittenFiles() const noexcept { return writtenFiles; }

private:
    bool beginStage (const char* pluginNameSuffix);
    bool writeContainer (const Velmora::Platform::PrivateFolder& folder, const juce::File& shownAs,
                         const std::function<bool()>& shouldStop);
    bool publish (const std::function<bool()>& shouldStop);
    bool fail (const juce::String& text, const juce::String& logLine);
    void log (const juce::String& text);

    VMemoryLog& memoryLog;
    ExportOptions* options = nullptr;
    ExportStatus status;
    juce::Array<juce::File> writtenFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceExportThread)
};
