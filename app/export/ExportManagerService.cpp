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
    juce::Component::SafePointer<MainComponent> safeHub (&hub);
    manager.onSendToPlayground = [safeHub] (const juce::ValueTree& exported, const juce::String& name, int type)
    {
        if (safeHub != nullptr)
            safeHub->sendToPlayground (exported, name, type);
    };

    manager.setChooserFolders (&hub.getChooserFolders());
    manager.beginExport (&hub, project, screenshot);
}

ExportManagerService::~ExportManagerService()
{
    delete exportForm.getComponent();
}

void ExportManagerService::showExportForm (MainComponent& hub)
{
    if (auto* open = exportForm.getComponent())
    {
        open->toFront (true);
        return;
    }

    // Not modal: the form opens modal windows of its own (see FormWindow::open).
    exportForm = FormWindow::open (std::make_unique<ExportDialog> (&hub), "Export Plugin");
}
