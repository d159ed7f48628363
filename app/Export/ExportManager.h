// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PluginInfo/PluginInfo.h"
#include "Utils/VMemoryLog.h"

#include <memory>

/** Turns the open project into a plug-in: the bundle (template copy, module information,
    identity record), the data container and their placement.

    This class holds what every export route shares: the settings of the current export
    (`ExportOptions`), the report log every stage writes to, and the bundle operations. The
    stages themselves run on worker threads (`ExportBuildSequence`, `ResourceExportThread`);
    the settings and status windows drive them and read their published status.

    Create and destroy on the message thread (the report log registers with VLog). The bundle
    operations run on whichever thread calls them and only read the options.
*/
class ExportManager
{
public:
    struct ExportOptions;
    class ResourceExportThread;

    /** The unit name of every report line an export stage writes. */
    static constexpr const char* logUnit = "Export";

    ExportManager();
    ~ExportManager();

    ExportOptions& getOptions() noexcept { return *options; }
    const ExportOptions& getOptions() const noexcept { return *options; }
    VMemoryLog& getMemoryLog() noexcept { return *memoryLog; }

    /** Appends a report line under the unit "Export". Any thread. */
    void log (const juce::String& text);

    /** Writes the plug-in bundle of the template for options.pluginType, renamed after the
        identity record, as a zip archive. True when the whole archive was written; on any
        failure the target is left untouched or removed, never half-written. */
    bool exportWindowsVST3 (const juce::File& zipFile, const VelmoraPluginInfo::Data& identity);

    /** Writes the bundle unpacked into `folder` (created when missing): folder/<name>.vst3. */
    bool exportVST3ToFolder (const juce::File& folder, const VelmoraPluginInfo::Data& identity);

    /** JSON string escaping as the module information file uses it. */
    static juce::String escapeJsonString (const juce::String& text);

private:
    std::unique_ptr<VMemoryLog> memoryLog;
    std::unique_ptr<ExportOptions> options;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportManager)
};
