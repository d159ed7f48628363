// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportManager.h"
#include "shell/Neighbours/ExportService.h"

/** The hub's export: one export manager, made with the hub on its first export and owned by
    it from then on. The web service knows the user by the system's logon name. Message
    thread only.
*/
class ExportManagerService final : public ExportService
{
public:
    ExportManagerService();

    void showSettingsWindow (MainComponent& hub, const juce::ValueTree& project, const juce::Image& screenshot) override;

    /** The export form, 800 x 600, in a dialog window "Export Plugin" that owns it. */
    void showExportForm (MainComponent& hub) override;

    ExportManager& getManager() noexcept { return manager; }

private:
    ExportManager manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportManagerService)
};
