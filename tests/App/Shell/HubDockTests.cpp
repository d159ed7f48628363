// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Shell/FakeNeighbours.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/ImageFiles.h"

#include "shell/Commands/CommandTable.h"
#include "shell/Layout/AppNavigation.h"

#include "mapping/SampleBrowser/SampleBrowser.h"
#include "editors/Dock/RightDockPanel.h"

#include "Parameters/Identifiers.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

namespace HubDockTests
{
using namespace Velmora::Testing;

namespace
{
    // Taken from the panel itself, so the expected bounds follow a change of its width.
    constexpr int dockWidth = RightDockPanel::initialPreferredWidth;
}

TEST (ShellDock, TheDockShowsOnTheEditorPagesWithTheTabOfEachPage)
{
    FakeNeighbours neighbours;
    // The rig's factories point into neighbours, so it is declared second and destroyed first.
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();
    auto* dock = hub.getRightDock();
    ASSERT_NE (dock, nullptr);
    // An ASSERT, as the cases below use tab indices up to 4. No page selects tab 0, "Layers".
    ASSERT_EQ (dock->tabs.getNumTabs(), 5);
    EXPECT_EQ (dock->tabs.getTabNames(), juce::StringArray ({ "Layers", "UI Editor", "Sample Editor", "FX Editor", "Synth Editor" }));

    struct Case { int page; bool shown; int tab; };
    // Pages 1 and 6 share tab 1. The -1 of a page without the dock is never compared with the
    // current tab. The last case comes back to page 2 from hidden pages, with tab 1 still current
    // from page 6, so the tab has to change again.
    const Case cases[] = { { 0, false, -1 }, { 1, true, 1 }, { 2, true, 2 }, { 3, true, 3 }, { 4, true, 4 },
                           { 5, false, -1 }, { 6, true, 1 }, { 7, false, -1 }, { 8, false, -1 }, { 2, true, 2 } };

    for (const auto& c : cases)
    {
        // Read before the page changes, with the counter set back to zero, so that the check below
        // sees this step alone. Going from page 4 to page 5 hides the dock and must restore
        // nothing; going on to page 6 moves from tab 4 to tab 1 and must.
        const auto tabBefore = dock->tabs.getCurrentTabIndex();
        neighbours.designer->sideAreaRestores = 0;
        hub.setPage (c.page);
        pump (10);
        EXPECT_EQ (dock->isShowing(), c.shown) << c.page;

        // Every change of the dock's tab brings the designer's side area back to its main view.
        EXPECT_EQ (neighbours.designer->sideAreaRestores > 0, c.shown && c.tab != tabBefore) << c.page;

        if (c.shown)
        {
            EXPECT_EQ (dock->tabs.getCurrentTabIndex(), c.tab) << c.page;
            EXPECT_EQ (dock->getBounds(), juce::Rectangle<int> (hub.getWidth() - dockWidth, bandsHeight, dockWidth, pageHeight (hub)))
                << c.page;
        }
    }

    // The GUI Designer shares the width with the side panel and the dock, below its alignment toolbar.
    hub.setPage (MainComponent::guiDesignerPage);
    // The 30 and 36 pixels added to the top are taken off the height as well, so the bottom edge
    // stays at the end of the page.
    EXPECT_EQ (neighbours.designer->component.getBounds(),
               juce::Rectangle<int> (304, bandsHeight + 30 + 36, hub.getWidth() - 304 - dockWidth, pageHeight (hub) - 30 - 36));

    // Hidden, the dock leaves its width to the page and "Props" brings it back.
    dock->onToggleVisibility();
    EXPECT_FALSE (dock->isVisible());
    ASSERT_TRUE (hub.getShowPropertiesButton().isVisible());
    // 50 from the right edge and 46 wide, the button leaves a margin of 4.
    EXPECT_EQ (hub.getShowPropertiesButton().getBounds(), juce::Rectangle<int> (hub.getWidth() - 50, bandsHeight + 34, 46, 24));
    EXPECT_EQ (neighbours.designer->component.getWidth(), hub.getWidth() - 304);

    hub.setPage (MainComponent::synthEditorPage);
    // Hiding outlasts a change of page: the Synth Editor would show the dock, but it stays hidden
    // until asked for.
    EXPECT_FALSE (dock->isVisible());
    hub.getShowPropertiesButton().triggerClick();
    pump (20);
    EXPECT_TRUE (dock->isShowing());
    EXPECT_FALSE (hub.getShowPropertiesButton().isVisible());
    // The tab has followed the page although the dock was hidden when the page changed.
    EXPECT_EQ (dock->tabs.getCurrentTabIndex(), (int) RightDockPanel::synthEditorTab);
    // The designer gives up the width again even though the Synth Editor is the current page.
    EXPECT_EQ (neighbours.designer->component.getWidth(), hub.getWidth() - 304 - dockWidth);

    // Show Inspector toggles the dock.
    EXPECT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::showInspector)));
    // perform() acts before it returns, so nothing has to be pumped, unlike after triggerClick.
    EXPECT_FALSE (dock->isVisible());
    EXPECT_TRUE (hub.getShowPropertiesButton().isVisible());
    EXPECT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::showInspector)));
    EXPECT_TRUE (dock->isShowing());

    // A narrow window: the dock takes what is left, never more.
    hub.setSize (500, 400);
    // Only limits are checked here: the width may shrink to zero, but it must neither go negative
    // nor reach past the window.
    EXPECT_GE (dock->getWidth(), 0);
    EXPECT_LE (dock->getRight(), hub.getWidth());
    hub.setSize (MainComponent::initialWidth, MainComponent::initialHeight);
}

// Follows one connection from arming to its end. A click on a parameter row writes the parameter's
// name into the selected element's link only while the dock is armed, and a link made disarms it.
// Without a selected element the click writes nothing and the dock stays armed.
TEST (ShellDock, TheEditorPanelsEditTheCurrentPresetAndConnectLinksTheSelectedElement)
{
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();
    auto* dock = hub.getRightDock();
    auto* navigation = hub.getNavigation();
    ASSERT_NE (dock, nullptr);
    ASSERT_NE (navigation, nullptr);
    auto* preset = hub.getEngineHost()->getInstrumentParameters().getCurrentPreset();
    ASSERT_NE (preset, nullptr);

    hub.setPage (MainComponent::fxEditorPage);
    // Comparing two ValueTrees tells whether they share the same data, not whether their contents
    // are alike, so this proves that the panels edit the live preset. Both are set, although only
    // the FX Editor page is open.
    EXPECT_EQ (dock->fxEditorPanel.getPresetState(), preset->getPresetState());
    EXPECT_EQ (dock->synthEditorPanel.getPresetState(), preset->getPresetState());

    // The design has an element selected (numbered from 1).
    auto gui = neighbours.designer->gui;
    ASSERT_TRUE (gui.isValid());

    // Makes sure that child 0 exists, whatever design the rig starts with.
    if (gui.getNumChildren() == 0)
        gui.appendChild (juce::ValueTree ("KNOB"), nullptr);

    // The property counts from 1 and getChild from 0, so 1 selects child 0; a value of 0, used
    // further down, selects nothing.
    gui.setProperty (IDs::selectedComp, 1, nullptr);
    auto element = gui.getChild (0);
    // Cleared, so that a link found later can only come from a row click.
    element.setProperty (IDs::linkID, "", nullptr);

    // Rows clicked while disarmed link nothing.
    dock->onParameterSelected ("cutoff");
    EXPECT_EQ (element[IDs::linkID].toString(), "");

    // The navigation's "Connect" arms the dock for the page's editor.
    navigation->getConnectButton().triggerClick();
    pump (20);
    EXPECT_TRUE (dock->isConnectArmed());
    // The mode comes from the page that was open when "Connect" was clicked, and only that
    // editor's toggle lights up.
    EXPECT_EQ (dock->getConnectMode(), RightDockPanel::ConnectMode::fxEditor);
    EXPECT_TRUE (dock->fxConnectButton.getToggleState());
    EXPECT_FALSE (dock->synthConnectButton.getToggleState());

    dock->onParameterSelected ("cutoff");
    EXPECT_EQ (element[IDs::linkID].toString(), "cutoff");
    // One link ends the connection: the dock disarms itself and releases the navigation's button
    // as well.
    EXPECT_FALSE (dock->isConnectArmed());
    EXPECT_FALSE (navigation->getConnectButton().getToggleState());

    // The dock's own toggle arms it too; the navigation's "Connect" follows only its own
    // clicks and the end of a connection. With no element selected a row click keeps the dock
    // armed.
    hub.setPage (MainComponent::synthEditorPage);
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    dock->synthConnectButton.triggerClick();
    pump (20);
    EXPECT_TRUE (dock->isConnectArmed());
    EXPECT_EQ (dock->getConnectMode(), RightDockPanel::ConnectMode::synthEditor);
    EXPECT_FALSE (navigation->getConnectButton().getToggleState());

    dock->onParameterSelected ("attack");
    // The earlier link has to survive, as no element was selected to take "attack".
    EXPECT_EQ (element[IDs::linkID].toString(), "cutoff");
    EXPECT_TRUE (dock->isConnectArmed());

    // With no link made to end the connection, a second click on the toggle disarms the dock.
    dock->synthConnectButton.triggerClick();
    pump (20);
    EXPECT_FALSE (dock->isConnectArmed());
    EXPECT_FALSE (dock->synthConnectButton.getToggleState());
    EXPECT_FALSE (navigation->getConnectButton().getToggleState());
}

// Two set-ups, one with a side panel that holds the browser and one without. The inner block
// destroys the first hub before the second is built.
TEST (ShellDock, TheSampleBrowserFillsTheSidePanelOfTheSampleEditorPage)
{
    {
        FakeNeighbours neighbours;
        ShellRig rig ({}, neighbours.makeServices());
        auto& hub = rig.hub();
        auto* browser = hub.getSampleBrowser();
        ASSERT_NE (browser, nullptr);

        hub.setPage (MainComponent::sampleEditorPage);
        EXPECT_EQ (neighbours.assetBrowser->content, browser);
        EXPECT_EQ (browser->getParentComponent(), &neighbours.assetBrowser->component);
        EXPECT_TRUE (browser->isShowing());

        for (const auto page : { MainComponent::guiDesignerPage, MainComponent::fxEditorPage, MainComponent::synthEditorPage })
        {
            hub.setPage (page);
            // Other content, or none, may be there: only the browser has to be gone.
            EXPECT_NE (neighbours.assetBrowser->content, browser) << page;
            EXPECT_FALSE (browser->isShowing()) << page;
        }
    }

    // Without a side panel component the hub places the browser in the side panel's column.
    FakeNeighbours neighbours;
    auto services = neighbours.makeServices();
    // Cleared before the services move into the rig. The fake's assetBrowser pointer stays null
    // here, so nothing below may use it.
    services.makeAssetBrowser = nullptr;
    ShellRig rig ({}, std::move (services));
    auto& hub = rig.hub();
    auto* browser = hub.getSampleBrowser();
    ASSERT_NE (browser, nullptr);

    hub.setPage (MainComponent::sampleEditorPage);
    EXPECT_TRUE (browser->isShowing());
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, bandsHeight, 300, pageHeight (hub)));

    // Show Browser hides and shows it.
    EXPECT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::showBrowser)));
    // isVisible reads the browser's own flag, while isShowing below needs its parents to be
    // visible too.
    EXPECT_FALSE (browser->isVisible());
    EXPECT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::showBrowser)));
    EXPECT_TRUE (browser->isShowing());

    // Lets pending messages run before the picture is taken.
    pump (50);
    saveScreenshot (hub, "main-window-wired.png");

    for (const auto page : { 0, 1, 3, 4, 6 })
    {
        hub.setPage (page);
        // No side panel takes the browser away here, so the hub itself has to hide it on these
        // pages.
        EXPECT_FALSE (browser->isVisible()) << page;
    }
}
}
