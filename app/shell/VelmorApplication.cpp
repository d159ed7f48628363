// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/VelmorApplication.h"

#include "shell/MainComponent.h"
#include "shell/Startup/StartupLog.h"

#include "designer/Panels/PanelServices.h"
#include "designer/Page/GUIDesigner.h"
#include "canvas/Canvas/GUIView.h"
#include "designer/Layers/LayerManager.h"
#include "export/ExportManagerService.h"
#include "export/Expansions/ExpansionBrowserPage.h"
#include "playground/Playground.h"

#include "GUI/FontLibrary.h"
#include "Parameters/GUITree.h"
#include "Parameters/VUndoManager.h"

VelmorApplication::VelmorApplication()
    : quitController ([this] { return mainWindow != nullptr ? mainWindow->getMainComponent() : nullptr; },
                      [] { juce::JUCEApplication::quit(); })
{
}

void VelmorApplication::initialise (const juce::String&)
{
    writeStartupLog ("Main::initialise begin");

    // Only the desktop program keeps an undo history; the plug-ins share the module without one.
    VUndoManager::setHistoryEnabled (true);
    FontLibrary::addRef();
    writeStartupLog ("FontLibrary::addRef done");

    state = createGreenDefaultAppState();
    writeStartupLog ("createGreenDefaultAppState done");

    writeStartupLog ("MainWindow ctor begin");
    mainWindow = nullptr;
    ShellServices services;
    services.makeGuiDesigner = GUIDesigner::create;
    services.makeLayerManager = [] (juce::ValueTree projectState, GuiDesignerPage::Canvas& canvas)
    {
        return std::make_unique<LayerManager> (projectState, dynamic_cast<GUIView*> (&canvas));
    };
    services.makeExportService = [] { return std::make_unique<ExportManagerService>(); };
    services.makeExpansionsPage = ExpansionBrowserPage::create;
    services.makePlayground = [] { return std::make_unique<Playground>(); };
    DesignerPanels::addTo (services);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), state, std::move (services));
    writeStartupLog ("MainWindow ctor done");
}

void VelmorApplication::shutdown()
{
    mainWindow = nullptr;
    FontLibrary::removeRef();
}

void VelmorApplication::systemRequestedQuit()
{
    quitController.systemRequestedQuit();
}
