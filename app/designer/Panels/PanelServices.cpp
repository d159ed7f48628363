// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Panels/PanelServices.h"

#include "designer/Modules/DesignerModuleBrowser.h"
#include "designer/Panels/AssetBrowser.h"
#include "designer/Panels/FXAssetPanel.h"

#include "canvas/Center/CenterCanvasView.h"

#include "shell/ShellServices.h"

namespace DesignerPanels
{
void addTo (ShellServices& services)
{
    services.makeAssetBrowser = [] { return std::make_unique<AssetBrowser> (false); };
    services.makeCenterCanvas = [] { return std::make_unique<CenterCanvasView>(); };
    services.makeModuleBrowser = [] { return std::make_unique<DesignerModuleBrowser>(); };
    services.makeFXAssetPanel = [] (std::function<void (const juce::String&)> onTemplate)
    {
        auto panel = std::make_unique<FXAssetPanel>();
        panel->onTemplateSelected = [onTemplate] (const FXTemplateItem& item)
        {
            if (onTemplate)
                onTemplate (item.name);
        };

        return std::unique_ptr<juce::Component> (std::move (panel));
    };
}
}
