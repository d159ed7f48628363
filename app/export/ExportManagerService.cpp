// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportManagerService.h"

#include "export/ExportServiceSettings.h"
#include "shell/MainComponent.h"

ExportManagerService::ExportManagerService()
    : manager (juce::SystemStats::getLogonName(), ExportServiceSettings::loadFromProgramSettings())
{
}

void ExportManagerService::showSettingsWindow (MainComponent& hub, const juce::ValueTree& project, const juce::Image& screenshot)
{
    manager.beginExport (&hub, project, screenshot);
}
