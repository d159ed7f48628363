// SPDX-License-Identifier: GPL-3.0-or-later
// The designer's browsers where the user reaches them in the program: the GUI assets browser in
// the side panel of the GUI designer page, the template drawer at the foot of its centre column,
// the FX asset panel beside the design on the FX editor page, and drops from each of them on the
// design canvas.
#include "App/AppTestSupport.h"
#include "App/ShellRig.h"

#include "canvas/Canvas/GUIView.h"
#include "designer/Assets/ComponentTreeBrowser.h"
#include "designer/Assets/GuiAssetsBrowser.h"
#include "designer/Assets/ImagesBrowserPage.h"
#include "designer/Components/DraggableComponentItem.h"
#include "designer/Page/GUIDesigner.h"
#include "designer/Panels/PanelServices.h"
#include "designer/Templates/TemplateDrawer.h"

#include "Parameters/Identifiers.h"
#include "Parameters/FileUtil.h"
#include "Parameters/ProjectFile.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace DesignerBrowsersInHubTests
{
using Velmora::Testing::pump;
using Velmora::Testing::pumpUntil;
using Velmora::Testing::ShellRig;

namespace
{
    ShellServices programServices()
    {
        auto services = Velmora::Testing::withDesignerPanels();
        services.makeGuiDesigner = GUIDesigner::create;
        return services;
    }

    GUIView& canvasOf (MainComponent& hub)
    {
        auto* designer = dynamic_cast<GUIDesigner*> (hub.getGuiDesigner());
        EXPECT_NE (designer, nullptr);
        return *designer->getGUIView();
    }

    /** The drop target a drag would reach at `hubPoint`: the nearest target at or above the
        component there, as the framework's drag container looks for it. */
    juce::DragAndDropTarget* targetAt (MainComponent& hub, juce::Point<int> hubPoint)
    {
        for (auto* c = hub.getComponentAt (hubPoint); c != nullptr; c = c->getParentComponent())
            if (auto* target = dynamic_cast<juce::DragAndDropTarget*> (c))
                return target;

        return nullptr;
    }

    /** Drops `description`, as `source` hands it to its drag container, on the canvas at the
        hub point `hubPoint`; false when no drag could start there or nothing takes it. */
    bool drop (MainComponent& hub, juce::Component& source, const juce::var& description, juce::Point<int> hubPoint)
    {
        if (juce::DragAndDropContainer::findParentDragContainerFor (&source) == nullptr)
            return false;

        auto& canvas = canvasOf (hub);

        if (targetAt (hub, hubPoint) != &canvas)
            return false;

        const juce::DragAndDropTarget::SourceDetails details (description, &source, canvas.getLocalPoint (&hub, hubPoint));

        if (! canvas.isInterestedInDragSource (details))
            return false;

        canvas.itemDropped (details);
        pump (50);
        return true;
    }

    juce::Point<int> canvasPointInHub (MainComponent& hub, juce::Point<int> canvasPoint)
    {
        return hub.getLocalPoint (&canvasOf (hub), canvasPoint);
    }

    ComponentTreeBrowser::Item* findEntry (juce::TreeViewItem& item, const juce::String& name)
    {
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* sub = dynamic_cast<ComponentTreeBrowser::Item*> (item.getSubItem (i));

            if (sub != nullptr && sub->componentId != 0 && sub->name == name)
                return sub;

            if (sub != nullptr)
                if (auto* found = findEntry (*sub, name))
                    return found;
        }

        return nullptr;
    }

}

/** The program's hub with the designer's browsers, opened on the GUI designer page. */
class DesignerBrowsersInHub : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! Velmora::Testing::hasDisplay())
            GTEST_SKIP() << "needs a display";

        rig = std::make_unique<ShellRig> (juce::ValueTree(), programServices());
        rig->hub().setPage (MainComponent::guiDesignerPage);
        pump (100);
    }

    std::unique_ptr<ShellRig> rig;
};

TEST_F (DesignerBrowsersInHub, DesignerPageShowsTheAssetsBrowserAndTheTemplateDrawerBelowTheCanvas)
{
    auto& hub = rig->hub();

    auto* assets = dynamic_cast<GuiAssetsBrowser*> (hub.getGuiAssetsBrowser());
    ASSERT_NE (assets, nullptr);
    EXPECT_TRUE (assets->isShowing());
    ASSERT_NE (hub.getAssetBrowser(), nullptr);
    EXPECT_TRUE (hub.getAssetBrowser()->getComponent().isParentOf (assets));

    auto* drawer = hub.getTemplateDrawer();
    ASSERT_NE (drawer, nullptr);
    auto& strip = drawer->getComponent();
    EXPECT_TRUE (strip.isShowing());

    // The strip takes the foot of the centre column at full width; the page sits above it.
    auto& page = hub.getGuiDesigner()->getComponent();
    EXPECT_EQ (strip.getX(), page.getX());
    EXPECT_EQ (strip.getWidth(), page.getWidth());
    EXPECT_EQ (strip.getY(), page.getBottom());
    EXPECT_EQ (strip.getHeight(), drawer->isExpanded() ? TemplateDrawerPanel::expandedHeight : TemplateDrawerPanel::collapsedHeight);

    // Opening it gives it its full height at once and takes that from the page.
    const auto wasExpanded = drawer->isExpanded();
    auto* templateDrawer = dynamic_cast<TemplateDrawer*> (&strip);
    ASSERT_NE (templateDrawer, nullptr);
    templateDrawer->getToggleButton().triggerClick();
    pump (50);
    ASSERT_NE (drawer->isExpanded(), wasExpanded);
    EXPECT_EQ (strip.getHeight(), drawer->isExpanded() ? TemplateDrawerPanel::expandedHeight : TemplateDrawerPanel::collapsedHeight);
    EXPECT_EQ (strip.getY(), page.getBottom());

    if (! drawer->isExpanded())
    {
        templateDrawer->getToggleButton().triggerClick();
        pump (50);
    }

    Velmora::Testing::saveScreenshot (hub, "designer-page-browsers.png");

    // The browsers belong to the designer page only.
    hub.setPage (MainComponent::sampleEditorPage);
    pump (50);
    EXPECT_FALSE (strip.isVisible());
    EXPECT_FALSE (assets->isShowing());
}

TEST_F (DesignerBrowsersInHub, DropsFromTheComponentTreeTheTemplateListAndTheFXPanelAddElements)
{
    auto& hub = rig->hub();

    auto& canvas = canvasOf (hub);
    auto gui = canvas.getGuiTree();
    const auto elements = [&gui]
    {
        int count = 0;

        for (const auto& child : gui)
            if (! child.hasType (IDs::IMAGES) && ! child.hasType (IDs::LAYERS))
                ++count;

        return count;
    };

    const auto before = elements();

    // A knob from the component tree lands where it was dropped.
    auto* assets = dynamic_cast<GuiAssetsBrowser*> (hub.getGuiAssetsBrowser());
    ASSERT_NE (assets, nullptr);
    auto* knobEntry = findEntry (assets->getComponentsPage().getRoot(), "Knob");
    ASSERT_NE (knobEntry, nullptr);
    ASSERT_TRUE (drop (hub, assets->getComponentsPage().getTree(), knobEntry->getDragSourceDescription(),
                       canvasPointInHub (hub, { 60, 50 })));
    ASSERT_EQ (elements(), before + 1);
    const auto knob = gui.getChildWithName (IDs::KNOB);
    ASSERT_TRUE (knob.isValid());

    // Saved as a template, it appears in the drawer's list at once; dropping it pastes a copy.
    auto* drawer = dynamic_cast<TemplateDrawer*> (&hub.getTemplateDrawer()->getComponent());
    ASSERT_NE (drawer, nullptr);
    auto& templates = drawer->getBrowser();
    const auto listed = templates.getTemplateFiles().size();
    canvas.selectComponent (gui.indexOf (knob) + 1, false);
    canvas.saveSelectionTemplateAs ("One Knob");
    pump (50);
    ASSERT_EQ (templates.getTemplateFiles().size(), listed + 1);

    if (! drawer->isExpanded())
        drawer->toggle();

    pump (50);
    const auto row = templates.getTemplateFiles().indexOf (FileUtil::getTemplatesDirectory().getChildFile ("One Knob.vlmraTemplate"));
    ASSERT_GE (row, 0);
    juce::SparseSet<int> rows;
    rows.addRange ({ row, row + 1 });
    ASSERT_TRUE (drop (hub, templates.getList(), templates.getDragSourceDescription (rows), canvasPointInHub (hub, { 200, 60 })));
    EXPECT_EQ (elements(), before + 2);

    // On the FX editor page the FX asset panel sits beside the same design; a fader from its
    // components tab is added linked to its parameter.
    hub.setPage (MainComponent::fxEditorPage);
    pump (50);
    hub.getShowAssetBrowserButton().triggerClick();
    pump (100);
    ASSERT_NE (hub.getAssetBrowser(), nullptr);
    auto* fxItem = AppTests::firstChildOfType<DraggableComponentItem> (hub.getAssetBrowser()->getComponent());
    ASSERT_NE (fxItem, nullptr);
    const auto linked = fxItem->getInfo().parameterId;
    ASSERT_TRUE (drop (hub, *fxItem, fxItem->createDragDescription(), canvasPointInHub (hub, { 80, 120 })));
    EXPECT_GE (elements(), before + 3);

    bool found = false;

    for (const auto& child : gui)
        found = found || child[IDs::linkID].toString() == linked;

    EXPECT_TRUE (found) << linked;
}

TEST_F (DesignerBrowsersInHub, PicturesWithNamesBeyondASCIIDroppedOnAKnobOrAsTheBackgroundSaveAProjectThatOpensAgain)
{
    auto& hub = rig->hub();

    auto* assets = dynamic_cast<GuiAssetsBrowser*> (hub.getGuiAssetsBrowser());
    ASSERT_NE (assets, nullptr);
    auto& images = assets->getImagesPage();
    const auto write = [] (const juce::File& file, int w, int h)
    {
        juce::Image picture (juce::Image::ARGB, w, h, true);
        picture.clear (picture.getBounds(), juce::Colours::seagreen);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (Velmora::Testing::writeImageFile (picture, file));
    };

    // The pictures go into the asset library, which must be the test's own.
    ASSERT_TRUE (images.getRootFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)))
        << images.getRootFolder().getFullPathName();
    write (images.getRootFolder().getChildFile (juce::CharPointer_UTF8 ("Gr\xc3\xbcn.png")), 40, 400);
    write (images.getRootFolder().getChildFile ("Backgrounds").getChildFile (juce::CharPointer_UTF8 ("\xc3\x84pfel & Birnen.png")), 100, 50);
    images.refresh();

    // What the page hands its drag for the named picture in the folder it shows.
    const auto describe = [&images] (const juce::String& name)
    {
        for (size_t row = 0; row < images.getEntries().size(); ++row)
        {
            if (images.getEntries()[row].name == name)
            {
                juce::SparseSet<int> rows;
                rows.addRange ({ (int) row, (int) row + 1 });
                return images.getDragSourceDescription (rows);
            }
        }

        return juce::var();
    };

    auto& canvas = canvasOf (hub);
    auto gui = canvas.getGuiTree();
    canvas.addKnob (300, 200);
    const auto knob = gui.getChild (gui.getNumChildren() - 1);
    ASSERT_TRUE (knob.hasType (IDs::KNOB));
    ASSERT_TRUE (drop (hub, images.getList(), describe (juce::CharPointer_UTF8 ("Gr\xc3\xbcn.png")), canvasPointInHub (hub, { 310, 210 })));
    EXPECT_EQ (knob[IDs::stripImageName].toString(), "Gr_n");

    for (size_t row = 0; row < images.getEntries().size(); ++row)
        if (images.getEntries()[row].name == "Backgrounds")
            images.openEntry ((int) row);

    ASSERT_TRUE (drop (hub, images.getList(), describe (juce::CharPointer_UTF8 ("\xc3\x84pfel & Birnen.png")),
                       canvasPointInHub (hub, { 700, 400 })));
    EXPECT_EQ (gui[IDs::bgImageName].toString(), "_pfel___Birnen");

    // Saved and opened again, through the program as a user would.
    const auto file = Velmora::Testing::getSandboxHome().getChildFile ("Pictures.vlmra");
    hub.saveProjectAs();
    ASSERT_TRUE (rig->fileChooser->isPending());
    rig->fileChooser->answer (file);
    ASSERT_TRUE (pumpUntil ([&] { return ! hub.getAppParameters().hasUnsavedChanges(); }));

    const auto reopened = ProjectFile::load (file);
    ASSERT_TRUE (reopened.wasOk()) << reopened.result.getErrorMessage();
    const auto savedImages = reopened.tree.getChildWithName (IDs::GUI).getChildWithName (IDs::IMAGES);

    for (const auto* name : { "Gr_n", "_pfel___Birnen" })
        EXPECT_TRUE (savedImages.getChildWithName (name)[IDs::imageData].toString().isNotEmpty()) << name;

    const auto before = hub.getState();
    hub.getProjectFiles().openChosenProject (file);
    ASSERT_TRUE (pumpUntil ([&] { return ! hub.isReloadPending(); }));
    EXPECT_FALSE (hub.getState() == before) << hub.getProjectFiles().getLastWarningMessage();
    EXPECT_EQ (hub.getState().getChildWithName (IDs::GUI)[IDs::bgImageName].toString(), "_pfel___Birnen");
}
}
