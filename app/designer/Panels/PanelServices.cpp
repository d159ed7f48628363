// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Panels/PanelServices.h"

#include "designer/Assets/GuiAssetsBrowser.h"
#include "designer/Modules/DesignerModuleBrowser.h"
#include "designer/Panels/AssetBrowser.h"
#include "designer/Panels/FXAssetPanel.h"
#include "designer/Templates/TemplateDrawer.h"

#include "canvas/Center/CenterCanvasView.h"

#include "shell/ShellServices.h"

namespace
{
    /** The template drawer as the hub sees it. While it lives, a template saved anywhere in the
        program refreshes its list. */
    class HubTemplateDrawer final : public TemplateDrawerPanel
    {
    public:
        HubTemplateDrawer()
        {
            // Captures `this` to read the hub's callback when the drawer changes, so the hub may
            // set it after construction. The drawer is a member, so its callback goes away with
            // this object.
            drawer.onExpandedChanged = [this] (bool expanded)
            {
                if (onExpandedChanged)
                    onExpandedChanged (expanded);
            };

            // The hook is static and not tied to this object's lifetime, so it holds a safe
            // pointer that turns null when the drawer is deleted. There is one slot for the
            // program: constructing another HubTemplateDrawer replaces it.
            TemplateBrowser::onTemplatesChanged = [safeDrawer = juce::Component::SafePointer<TemplateDrawer> (&drawer)]
            {
                if (safeDrawer != nullptr)
                    safeDrawer->getBrowser().refreshTemplateList();
            };
        }

        // Empties the shared slot whoever filled it last, so this class counts on one drawer at a
        // time.
        ~HubTemplateDrawer() override { TemplateBrowser::onTemplatesChanged = nullptr; }

        juce::Component& getComponent() override { return drawer; }
        bool isExpanded() const override { return drawer.isExpanded(); }

    private:
        TemplateDrawer drawer;
    };
}

namespace DesignerPanels
{
// Only stores the makers; no panel is built until the hub calls one, and each call builds a new
// one that the caller owns.
void addTo (ShellServices& services)
{
    services.makeAssetBrowser = [] { return std::make_unique<AssetBrowser> (false); };
    services.makeCenterCanvas = [] { return std::make_unique<CenterCanvasView>(); };
    services.makeModuleBrowser = [] { return std::make_unique<DesignerModuleBrowser>(); };
    services.makeFXAssetPanel = [] (std::function<void (const juce::String&)> onTemplate)
    {
        auto panel = std::make_unique<FXAssetPanel>();
        // The callback is copied into the handler because the panel lives on after this maker
        // returns. Only the display name is passed on: a click on "Simple Reverb" sends that text,
        // not "simple_reverb".
        panel->onTemplateSelected = [onTemplate] (const FXTemplateItem& item)
        {
            if (onTemplate)
                onTemplate (item.name);
        };

        return std::unique_ptr<juce::Component> (std::move (panel));
    };
    services.makeGuiAssetsBrowser = [] (FileChooserService* chooser)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<GuiAssetsBrowser> (chooser));
    };
    services.makeTemplateDrawer = [] { return std::unique_ptr<TemplateDrawerPanel> (std::make_unique<HubTemplateDrawer>()); };
}
}
