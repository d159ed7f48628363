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
    ~ExportManagerService() override;

    void showSettingsWindow (ExportHost& host, const juce::ValueTree& project, const juce::Image& screenshot) override;

    /** The export form, 800 x 600, in a dialog window "Export Plugin" that owns it; while it
        is open it is brought to the front instead. The window goes with the service. */
    void showExportForm (ExportHost& host) override;

    juce::DialogWindow* getExportFormWindow() const noexcept { return exportForm.getComponent(); }

    ExportManager& getManager() noexcept { return manager; }

private:
    ExportManager manager;
    juce::Component::SafePointer<juce::DialogWindow> exportForm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportManagerService)
};
