// SPDX-License-Identifier: GPL-3.0-or-later
// The FX and synth editor pages of the program as it runs without a designer page: the centre
// canvas in the middle, the FX page's module tree and settings beside it, the FX asset panel in
// the side panel.
#include "App/ShellRig.h"

#include "canvas/Center/CenterCanvasView.h"
#include "designer/Modules/DesignerModuleBrowser.h"
#include "designer/Panels/FXAssetPanel.h"
#include "editors/Fx/FXEditor.h"
#include "editors/Synth/SynthEditor.h"

#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

namespace EditorCentreTests
{
using namespace Velmora::Testing;

namespace
{
    juce::TreeViewItem* findItem (juce::TreeViewItem& parent, const juce::String& text)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            auto* item = parent.getSubItem (i);

            if (item->getUniqueName() == text)
                return item;

            if (auto* found = findItem (*item, text))
                return found;
        }

        return nullptr;
    }
}

TEST (EditorCentre, TheFXEditorPageShowsTheModuleTreeTheCentreCanvasAndItsSettings)
{
    ShellRig rig ({}, withDesignerPanels());
    auto& hub = rig.hub();
    hub.setPage (MainComponent::fxEditorPage);
    pump (50);

    auto* fx = hub.getFXEditor();
    ASSERT_NE (fx, nullptr);
    auto* canvas = dynamic_cast<CenterCanvasView*> (fx->getCanvas());
    auto* tree = dynamic_cast<DesignerModuleBrowser*> (fx->getModuleBrowser());
    ASSERT_TRUE (canvas != nullptr && tree != nullptr);
    EXPECT_TRUE (canvas->isShowing());
    EXPECT_TRUE (tree->isShowing());
    EXPECT_TRUE (fx->isShowing());

    // Side by side: tree, canvas, settings.
    EXPECT_EQ (tree->getRight(), canvas->getX());
    EXPECT_EQ (canvas->getRight(), fx->getX());
    EXPECT_GT (canvas->getWidth(), 300);
    EXPECT_EQ (canvas->getY(), tree->getY());

    // An item added on the canvas shows its properties in the page's settings.
    canvas->addComponent ("Knob", "Knob");
    EXPECT_EQ (fx->getSettingsPanel().getSectionNames(), juce::StringArray ("Knob - PROPERTIES"));
    canvas->getItem (0)->setTopLeftPosition (60, 60);
    canvas->addComponent ("Button", "Button");

    // A module of the tree shows that module's section.
    auto* reverb = findItem (*tree->getTree().getRootItem(), "Reverb/REVERB");
    ASSERT_NE (reverb, nullptr);
    reverb->setSelected (true, true);
    EXPECT_EQ (fx->getSettingsPanel().getSectionNames(), juce::StringArray ("REVERB"));
    pump (50);
    saveScreenshot (hub, "main-window-fx-centre-canvas.png");

    // The side panel frames the FX asset panel on this page.
    hub.setLeftPanelHidden (false);
    pump (50);
    auto* assets = findShowing<FXAssetPanel> (hub);
    ASSERT_NE (assets, nullptr);
    EXPECT_GT (assets->getWidth(), 100);
    saveScreenshot (hub, "main-window-fx-asset-panel.png");
}

TEST (EditorCentre, TheSynthEditorPageShowsItsOwnCentreCanvas)
{
    ShellRig rig ({}, withDesignerPanels());
    auto& hub = rig.hub();
    hub.setPage (MainComponent::fxEditorPage);
    pump (20);
    auto* fxCanvas = hub.getFXEditor()->getCanvas();

    hub.setPage (MainComponent::synthEditorPage);
    pump (50);
    auto* canvas = dynamic_cast<CenterCanvasView*> (hub.getSynthEditor()->getCanvas());
    ASSERT_NE (canvas, nullptr);
    EXPECT_TRUE (canvas->isShowing());
    EXPECT_FALSE (fxCanvas->isShowing());
    EXPECT_FALSE (hub.getFXEditor()->isVisible());
    EXPECT_TRUE (hub.getSynthEditor()->getLayerTabs().isShowing());
    EXPECT_GE (canvas->getX(), hub.getSynthEditor()->getLayerTabs().getRight());

    canvas->addComponent ("Slider", "Slider");
    EXPECT_EQ (hub.getSynthEditor()->getSettingsPanel().getSectionNames(), juce::StringArray ("Slider - PROPERTIES"));
    pump (50);
    saveScreenshot (hub, "main-window-synth-centre-canvas.png");

    // Other pages leave it.
    hub.setPage (MainComponent::homePage);
    pump (20);
    EXPECT_FALSE (canvas->isShowing());
}
}
