// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's export command reaches the export manager through the hub's export service.
#include "App/ShellRig.h"
#include "export/ExportManagerService.h"
#include "export/ExportOptions.h"
#include "export/ExportSettingsWindow.h"
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"

#include <gtest/gtest.h>

using namespace Velmora::Testing;

TEST (ExportManagerService, TheHubsExportOpensTheSettingsOverTheHubPrefilledFromItsProject)
{
    auto state = createGreenDefaultAppState();
    InstrumentParameters (state.getChildWithName (IDs::INSTRUMENT)).setInstrumentName ("Gamma");

    ShellServices services;
    services.makeExportService = [] { return std::make_unique<ExportManagerService>(); };
    ShellRig rig (state, std::move (services));
    auto& hub = rig.hub();

    auto* service = dynamic_cast<ExportManagerService*> (hub.getExportService());
    ASSERT_NE (service, nullptr);
    auto& manager = service->getManager();

    juce::Image screenshot (juce::Image::ARGB, 32, 32, true);
    service->showSettingsWindow (hub, state, screenshot);
    ASSERT_EQ (manager.getState(), ExportManager::settingsShown);
    auto* settings = manager.getSettingsWindow();
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (settings->isShowing());
    EXPECT_EQ (settings->getPluginName(), "Gamma");
    EXPECT_TRUE (hub.getScreenBounds().contains (settings->getScreenBounds().getCentre()));
    EXPECT_EQ (manager.getOptions().screenshot->getWidth(), 32) << "the export keeps its own reference to the image";

    // A second command while the window is up does nothing.
    service->showSettingsWindow (hub, state, {});
    EXPECT_EQ (manager.getSettingsWindow(), settings);

    settings->triggerButtonClick ("Cancel");
    EXPECT_TRUE (pumpUntil ([&] { return manager.getState() == ExportManager::idle; }));
    EXPECT_FALSE (settings->isVisible());
}
