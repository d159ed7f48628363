// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportManagerService.h"

#include "export/ExportServiceSettings.h"
#include "export/Forms/ExportDialog.h"
#include "shell/Services/ExportHost.h"

ExportManagerService::ExportManagerService()
    : manager (juce::SystemStats::getLogonName(), ExportServiceSettings::loadFromProgramSettings())
{
}

void ExportManagerService::showSettingsWindow (ExportHost& host, const juce::ValueTree& project, const juce::Image& screenshot)
{
    auto& windowParent = host.getExportWindowParent();

    // The host lives as long as its window parent: the export may outlast both.
    juce::Component::SafePointer<juce::Component> safeParent (&windowParent);
    manager.onSendToPlayground = [safeParent, hostToSendTo = &host] (const juce::ValueTree& exported, const juce::String& name, int type)
    {
        if (safeParent != nullptr)
            hostToSendTo->sendToPlayground (exported, name, type);
    };

    manager.setChooserFolders (&host.getChooserFolders());
    manager.beginExport (&windowParent, project, screenshot);
}

ExportManagerService::~ExportManagerService()
{
    delete exportForm.getComponent();
}

void ExportManagerService::showExportForm (ExportHost& host)
{
    if (auto* open = exportForm.getComponent())
    {
        open->toFront (true);
        return;
    }

    // Not modal: the form opens modal windows of its own (see FormWindow::open).
    exportForm = FormWindow::open (std::make_unique<ExportDialog> (host), "Export Plugin");
}
