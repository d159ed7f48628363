// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ExportHost;

/** What the hub needs of the export: the export manager, made on the first export and owned
    by the hub from then on. Message thread only. */
class ExportService
{
public:
    virtual ~ExportService() = default;

    /** Opens the export settings window, pre-filled from the project's INSTRUMENT node, unless
        an export is in progress or the window is already shown (then nothing happens).
        `screenshot` is the designed face drawn into an image, or an invalid image. The windows
        are centred on the host's window parent; "Export to Playground" goes to the host. */
    virtual void showSettingsWindow (ExportHost& host, const juce::ValueTree& project,
                                     const juce::Image& screenshot) = 0;

    /** Opens the export form over the host's project in a window of its own. An export without
        the form does nothing. */
    virtual void showExportForm (ExportHost& host) { juce::ignoreUnused (host); }
};
