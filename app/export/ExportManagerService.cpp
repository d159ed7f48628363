// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportManagerService.h"

#include "export/ExportServiceSettings.h"
#include "export/Forms/ExportDialog.h"
#include "shell/MainComponent.h"

ExportManagerService::ExportManagerService()
    : manager (juce::SystemStats::getLogonName(), ExportServiceSettings::loadFromProgramSettings())
{
}

void ExportManagerService::showSettingsWindow (MainComponent& hub, const juce::ValueTree& project, const juce::Image& screenshot)
{
    manager.beginExport (&hub, project, screenshot);
}

void ExportManagerService::showExportForm (MainComponent& hub)
{
    FormWindow::launch (std::make_unique<ExportDialog> (&hub), "Export Plugin");
}
