// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ProgramServices.h"

#include "designer/Panels/PanelServices.h"
#include "designer/Page/GUIDesigner.h"
#include "canvas/Canvas/GUIView.h"
#include "designer/Layers/LayerManager.h"
#include "export/ExportManagerService.h"
#include "export/Expansions/ExpansionBrowserPage.h"
#include "playground/Playground.h"

// Collects the functions with which the hub makes its neighbours, so the shell itself need not
// name their concrete classes. The factories assigned here run only when called;
// DesignerPanels::addTo then works on the same object before it is returned.
ShellServices makeProgramServices()
{
    ShellServices services;
    services.makeGuiDesigner = GUIDesigner::create;
    services.makeLayerManager = [] (juce::ValueTree projectState, GuiDesignerPage::Canvas& canvas)
    {
        // The cast yields null for a canvas that is not a GUIView, and the layer manager is then
        // built with that null.
        return std::make_unique<LayerManager> (projectState, dynamic_cast<GUIView*> (&canvas));
    };
    services.makeExportService = [] { return std::make_unique<ExportManagerService>(); };
    services.makeExpansionsPage = ExpansionBrowserPage::create;
    services.makePlayground = [] { return std::make_unique<Playground>(); };
    DesignerPanels::addTo (services);
    return services;
}
