// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportManagerService.h"

#include "export/ExportServiceSettings.h"
#include "export/Forms/ExportDialog.h"
#include "shell/Services/ExportHost.h"
#include "Utils/Utf8.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace
{
    /** The user's logon name, where the framework finds it ($USER, else the password entry),
        but through the strict decoding: the framework's own conversion copies a name that is
        not UTF-8 past its block. A USER that is not UTF-8 reads as unset (Utils/SystemTexts);
        a password entry's name that is not gives none. */
    juce::String logonName()
    {
        if (const auto* user = std::getenv ("USER"))
            return Velmora::Utf8::decode (user).value_or (juce::String());

        if (const auto* entry = ::getpwuid (::getuid()))
            return Velmora::Utf8::decode (entry->pw_name).value_or (juce::String());

        return {};
    }
}

ExportManagerService::ExportManagerService()
    : manager (logonName(), ExportServiceSettings::loadFromProgramSettings())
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
