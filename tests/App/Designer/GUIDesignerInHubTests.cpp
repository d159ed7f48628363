// SPDX-License-Identifier: GPL-3.0-or-later
// The designer page inside the program: the whole face stays reachable however much room the
// side panels leave it, and a designed preset selector switches presets of the open project.

#include "App/AppTestSupport.h"
#include "App/ShellRig.h"

#include "designer/Page/GUIDesigner.h"
#include "designer/Panels/PanelServices.h"
#include "editors/Dock/RightDockPanel.h"
#include "shell/Engine/AudioModuleManager.h"

#include "GUI/VDropDown.h"
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/TreeValues.h"
#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

namespace GUIDesignerInHubTests
{
namespace
{
    struct DesignerInHub
    {
        DesignerInHub() : rig ({}, services())
        {
            hub().setPage (MainComponent::guiDesignerPage);
            page = dynamic_cast<GUIDesigner*> (hub().getGuiDesigner());
        }

        static ShellServices services()
        {
            ShellServices s;
            s.makeGuiDesigner = GUIDesigner::create;
            DesignerPanels::addTo (s);   // the program's own side panels
            return s;
        }

        MainComponent& hub() { return rig.hub(); }

        Velmora::Testing::ShellRig rig;
        GUIDesigner* page = nullptr;
    };

    /** The canvas's area on the view's holder (what the view scrolls over). */
    juce::Rectangle<int> canvasOnHolder (GUIDesigner& page)
    {
        auto& holder = page.getCanvasView().getHolder();
        return holder.getLocalArea (page.getGUIView(), page.getGUIView()->getLocalBounds());
    }
}

TEST (GUIDesignerInHub, TheWholeFaceIsReachableWithBothSidePanelsShown)
{
    DesignerInHub d;
    ASSERT_NE (d.page, nullptr);
    auto& hub = d.hub();
    auto gui = d.page->getGuiTree();
    gui.setProperty (IDs::guiW, 1000, nullptr);
    gui.setProperty (IDs::guiH, 600, nullptr);

    // Both side panels take their room: the page is narrower than the face.
    ASSERT_FALSE (hub.isLeftPanelHidden());
    ASSERT_NE (hub.getRightDock(), nullptr);
    ASSERT_TRUE (hub.getRightDock()->isShowing());
    auto& view = d.page->getCanvasView();
    ASSERT_LT (view.getWidth(), 800) << "the finding: about 734 px of the face showed";

    // At 1:1 the view scrolls: the first and the last column and row of the face come into view.
    d.page->zoomBy (1.0f / d.page->getZoomScale());
    const auto face = canvasOnHolder (*d.page);
    EXPECT_EQ (face.getWidth(), 1000);
    EXPECT_TRUE (view.getHorizontalScrollBar().isVisible());

    view.setViewPosition (0, 0);
    EXPECT_TRUE (view.getViewArea().contains (face.getTopLeft()));
    view.setViewPosition (face.getRight(), face.getBottom());
    EXPECT_TRUE (view.getViewArea().contains (face.getBottomRight() - juce::Point<int> (1, 1)));

    // An element moved to x = 850 can be seen and clicked there.
    d.page->getGUIView()->addKnob (20, 20);
    auto knob = gui.getChild (gui.getNumChildren() - 1);
    knob.setProperty (IDs::x, 850, nullptr);
    auto* design = d.page->getGUIView()->findDesignForNode (knob, false);
    ASSERT_NE (design, nullptr);
    const auto onScreen = design->getScreenBounds().getIntersection (view.getScreenBounds());
    EXPECT_FALSE (onScreen.isEmpty());
    auto* hit = hub.getComponentAt (hub.getLocalPoint (nullptr, onScreen.getCentre()));
    EXPECT_TRUE (hit == design || design->isParentOf (hit));

    // Fitting shows the whole face at once, without scroll bars.
    d.page->zoomToFit();
    EXPECT_FALSE (view.getHorizontalScrollBar().isVisible());
    EXPECT_FALSE (view.getVerticalScrollBar().isVisible());
    EXPECT_TRUE (view.getViewArea().contains (canvasOnHolder (*d.page)));
    Velmora::Testing::saveImage (hub.createComponentSnapshot (hub.getLocalBounds()), "designer-page-fit-with-side-panels.png");

    // Zoomed in, the view keeps the part of the face it showed in the middle.
    d.page->zoomBy (1.0f / d.page->getZoomScale());
    view.setViewPosition (300, 100);
    const auto middle = view.getViewArea().getCentre();
    const auto facePoint = d.page->getGUIView()->getLocalPoint (&view.getHolder(), middle);
    d.page->zoomBy (2.0f);
    const auto after = d.page->getGUIView()->getLocalPoint (&view.getHolder(), view.getViewArea().getCentre());
    EXPECT_NEAR (after.x, facePoint.x, 2);
    EXPECT_NEAR (after.y, facePoint.y, 2);
}

TEST (GUIDesignerInHub, APresetChosenOnADesignedDropDownKeepsTheEngineOnTheProject)
{
    DesignerInHub d;
    ASSERT_NE (d.page, nullptr);
    auto& hub = d.hub();
    auto& instrument = hub.getEngineHost()->getInstrumentParameters();
    instrument.addPreset ("Second");
    instrument.addPreset ("Third");
    Velmora::Testing::pump (20);

    auto& canvas = *d.page->getGUIView();
    canvas.addDropDown (40, 40);
    auto* dropDown = dynamic_cast<VDropDownDesign*> (canvas.getElements (ElementKind::dropDown).getLast());
    ASSERT_NE (dropDown, nullptr);

    for (const auto testMode : { true, false })
    {
        SCOPED_TRACE (testMode ? "test mode" : "preview");
        d.page->getTestModeToggle().setToggleState (testMode, juce::sendNotificationSync);
        d.page->getPreviewToggle().setToggleState (true, juce::sendNotificationSync);

        auto* box = dropDown->getDropDown();
        ASSERT_EQ (box->getNumItems(), instrument.getNumPresets());
        EXPECT_EQ (box->getItemText (2), instrument.getAllPresets()[2]->getPresetName());

        const auto wanted = testMode ? 2 : 1;
        box->setSelectedItemIndex (wanted, juce::sendNotificationSync);
        EXPECT_EQ (instrument.getSelectedPresetIndex(), wanted);
        EXPECT_EQ (instrument.getCurrentPreset()->getPresetName(), box->getItemText (wanted));

        // The engine still plays the open project: an edit of the project reaches it.
        const auto project = hub.getState().getChildWithName (IDs::INSTRUMENT);
        EXPECT_EQ (instrument.getInstrumentState(), project);
        project.getChild (wanted).setProperty (IDs::presetName, "Edited " + juce::String (wanted), nullptr);
        EXPECT_EQ (instrument.getCurrentPreset()->getPresetName(), "Edited " + juce::String (wanted));
        ASSERT_TRUE (AppTests::pumpUntil ([&] { return dropDown->getDropDown()->getItemText (wanted).startsWith ("Edited"); }));
        EXPECT_EQ (dropDown->getDropDown()->getSelectedItemIndex(), wanted);
    }

    d.page->setPreviewAndTestMode (false);
}
}
