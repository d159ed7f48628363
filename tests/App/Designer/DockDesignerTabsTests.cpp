// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's right dock on the GUI designer page: the "Layers" tab holds the layer side
// panel over the designer's canvas and the "UI Editor" tab the designer's inspector.
#include "App/ShellRig.h"

#include "canvas/Canvas/GUIView.h"
#include "designer/Inspector/UIEditor.h"
#include "designer/Layers/LayerManager.h"
#include "editors/Dock/RightDockPanel.h"

#include "Parameters/Identifiers.h"
#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

namespace DockDesignerTabsTests
{
using Velmora::Testing::ShellRig;

namespace
{
    /** A designer page with a real canvas and inspector over the hub's project. */
    struct DesignerPage final : GuiDesignerPage
    {
        DesignerPage (juce::ValueTree state, juce::MidiKeyboardState& keyboard) : canvas (state, keyboard), inspector (state)
        {
            // Named as the designer page names its inspector, which the hub moves to the dock.
            inspector.setComponentID ("inspector");
            component.addAndMakeVisible (canvas);
            component.addAndMakeVisible (inspector);
        }

        ~DesignerPage() override { component.removeAllChildren(); }

        juce::Component& getComponent() override { return component; }
        Canvas* getCanvas() override { return &canvas; }
        juce::ValueTree getGuiTree() override { return canvas.getGuiTree(); }
        void setCurrentPreset (PresetParameters*) override {}
        juce::ApplicationCommandTarget* getCommandTarget() override { return nullptr; }
        void setPreviewAndTestMode (bool) override {}

        juce::Component component;
        GUIView canvas;
        UIEditor inspector;
    };

    /** The makers as the program sets them. */
    ShellServices designerServices (DesignerPage*& page)
    {
        ShellServices services;
        services.makeGuiDesigner = [&page] (juce::ValueTree state, InstrumentParameters&, juce::MidiKeyboardState& keyboard)
        {
            auto made = std::make_unique<DesignerPage> (state, keyboard);
            page = made.get();
            return made;
        };
        services.makeLayerManager = [] (juce::ValueTree state, GuiDesignerPage::Canvas& canvas)
        {
            return std::make_unique<LayerManager> (state, dynamic_cast<GUIView*> (&canvas));
        };
        return services;
    }

    LayerManager* findLayerManager (RightDockPanel& dock)
    {
        for (auto* child : dock.layersPage.getChildren())
            if (auto* manager = dynamic_cast<LayerManager*> (child))
                return manager;

        return nullptr;
    }
}

TEST (DockDesignerTabs, LayersTabListsTheCanvasLayersAndUIEditorShowsTheSelectedElement)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    DesignerPage* page = nullptr;
    ShellRig rig ({}, designerServices (page));
    auto& hub = rig.hub();
    ASSERT_NE (page, nullptr);
    auto* dock = hub.getRightDock();
    ASSERT_NE (dock, nullptr);

    auto* manager = findLayerManager (*dock);
    ASSERT_NE (manager, nullptr);

    hub.setPage (MainComponent::guiDesignerPage);
    Velmora::Testing::pump (100);
    EXPECT_EQ (dock->uiEditorColumns.getCentre(), &page->inspector);

    // An element added on the canvas gets a layer of its own, listed in the Layers tab.
    page->canvas.addKnob (120, 80);
    page->canvas.addLabel (200, 80);
    const auto rows = manager->getLayerPanel().getContent().getRows();
    ASSERT_FALSE (rows.empty());
    EXPECT_EQ ((int) rows.size(), page->canvas.getNumLayers());

    // Choosing the knob's layer in the list selects the knob; the inspector shows its page.
    int knobLayer = -1;

    for (const auto& row : rows)
        if (row.isLayer() && row.name.startsWithIgnoreCase ("Knob"))
            knobLayer = row.layerIndex;

    ASSERT_GE (knobLayer, 0) << rows.front().name;
    manager->asLayerPanelListener().activeLayerChanged (knobLayer);
    const auto selected = (int) page->canvas.getGuiTree()[IDs::selectedComp];
    EXPECT_TRUE (page->canvas.getGuiTree().getChild (selected - 1).hasType (IDs::KNOB));
    ASSERT_TRUE (Velmora::Testing::pumpUntil ([&] { return page->inspector.getPanel().getSectionNames().contains ("Knob - General"); }));

    dock->tabs.setCurrentTabIndex (RightDockPanel::layersTab, true);
    Velmora::Testing::pump (100);
    EXPECT_TRUE (manager->isShowing());
    Velmora::Testing::saveScreenshot (*dock, "dock-layers-tab.png");

    dock->tabs.setCurrentTabIndex (RightDockPanel::uiEditorTab, true);
    Velmora::Testing::pump (100);
    EXPECT_TRUE (page->inspector.isShowing());
    Velmora::Testing::saveScreenshot (*dock, "dock-ui-editor-tab.png");
}

TEST (DockDesignerTabs, NoCanvasNoLayerPanel)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    ShellServices services;
    services.makeLayerManager = [] (juce::ValueTree state, GuiDesignerPage::Canvas& canvas)
    {
        return std::make_unique<LayerManager> (state, dynamic_cast<GUIView*> (&canvas));
    };
    ShellRig rig ({}, std::move (services));
    ASSERT_NE (rig.hub().getRightDock(), nullptr);
    EXPECT_EQ (findLayerManager (*rig.hub().getRightDock()), nullptr);
}
}
