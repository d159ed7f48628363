// SPDX-License-Identifier: GPL-3.0-or-later
#include "Export/ExportManagerService.h"

#include "Export/ExportServiceSettings.h"
#include "Shell/MainComponent.h"

// Builds its export manager from the logon name and the program's export settings, read at
// construction, and passes each request for the settings window on to it.
ExportManagerService::ExportManagerService()
    : manager (juce::SystemStats::getLogonName(), ExportServiceSettings::loadFromProgramSettings())
{
}

void ExportManagerService::showSettingsWindow (MainComponent& hub, const juce::ValueTree& project, const juce::Image& screenshot)
{
    manager.beginExport (&hub, project, screenshot);
}
