// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Shell/FakeNeighbours.h"
#include "Support/ImageFiles.h"

#include "shell/Commands/CommandTable.h"
#include "shell/Home/HomePage.h"
#include "shell/Layout/AppNavigation.h"
#include "shell/Layout/AppTopBar.h"
#include "shell/Layout/LeftPanelResizeBar.h"
#include "shell/Marketplace/Marketplace.h"
#include "shell/Neighbours/PlaygroundPage.h"
#include "shell/Settings/SettingsPanel.h"

#include "editors/Dock/RightDockPanel.h"

#include <gtest/gtest.h>

namespace PageLayoutTests
{
using namespace Velmora::Testing;

namespace
{
    // Presses at (2, 10) inside the component and drags sideways by dx in one step. The second
    // event keeps the press position of the first, so the distance dragged is exactly dx. No
    // release is sent, and every call starts with a new press.
    void drag (juce::Component& component, int dx)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> start (2.0f, 10.0f);
        const juce::MouseEvent down (source, start, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &component, &component, now, start, now, 1, false);
        component.mouseDown (down);
        component.mouseDrag (down.withNewPosition (start.translated ((float) dx, 0.0f)));
    }

    // Runs the action of the first item whose text matches exactly, submenus included. The item
    // must carry an action, since calling an empty std::function throws. With no match the test is
    // marked as failed but goes on.
    void chooseMenuItem (MainComponent& hub, const char* menuName, const char* text)
    {
        const auto menu = hub.getMenuForIndex (menuName);

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().action();

        ADD_FAILURE() << "no item " << text;
    }

    // Walks the whole tree below the component, hidden children included, and stops at the first
    // negative width or height.
    bool hasNegativeSize (juce::Component& component)
    {
        if (component.getWidth() < 0 || component.getHeight() < 0)
            return true;

        for (auto* child : component.getChildren())
            if (hasNegativeSize (*child))
                return true;

        return false;
    }
}

TEST (ShellPages, EachPageHasItsTitleSidePanelAndDockRules)
{
    // The fakes are declared before the rig so that they outlive the hub built from their
    // services.
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();
    auto* panel = neighbours.assetBrowser;
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (neighbours.designer, nullptr);

    struct Case { int page; const char* title; bool sidePanel; bool showButton; bool beta; bool designer; };
    // The rows run on one hub, so each page is reached from the one in the row before. The GUI
    // Designer comes twice: the second time after four pages without a side panel, which shows
    // that the panel returns. The FX and Synth Editors also show the designer's component.
    const Case cases[] = {
        { 0, "", false, false, false, false },             { 2, "Sample Editor", true, false, false, false },
        { 1, "GUI Designer", true, false, false, true },   { 3, "FX Editor", false, true, false, true },
        { 4, "Synth Editor", true, false, true, true },    { 5, "Expansions", false, false, false, false },
        { 6, "Playground", false, false, false, false },   { 7, "Marketplace", false, false, false, false },
        { 8, "Settings", false, false, false, false },     { 1, "GUI Designer", true, false, false, true },
    };

    for (const auto& c : cases)
    {
        hub.setPage (c.page);
        EXPECT_EQ (hub.getPageTitle().getText(), juce::String (c.title)) << c.page;
        // The title is hidden, not just blank, on the pages that have none.
        EXPECT_EQ (hub.getPageTitle().isVisible(), juce::String (c.title).isNotEmpty()) << c.page;
        EXPECT_EQ (panel->component.isVisible(), c.sidePanel) << c.page;
        EXPECT_EQ (hub.getResizeBar()->isVisible(), c.sidePanel) << c.page;
        EXPECT_EQ (hub.getShowAssetBrowserButton().isVisible(), c.showButton) << c.page;
        EXPECT_EQ (panel->betaNotice, c.beta) << c.page;
        EXPECT_EQ (neighbours.designer->component.isVisible(), c.designer) << c.page;
        EXPECT_EQ (neighbours.designer->pageShown, c.designer) << c.page;
        EXPECT_FALSE (hub.getShowPropertiesButton().isVisible()) << c.page;
    }

    EXPECT_TRUE (hub.getHomePage() != nullptr);
    hub.setPage (MainComponent::homePage);
    EXPECT_TRUE (hub.getHomePage()->isVisible());
    // Home has no title, side panel or dock, so it starts at x 0 directly under the bars and takes
    // the hub's full width.
    EXPECT_EQ (hub.getHomePage()->getBounds(), juce::Rectangle<int> (0, bandsHeight, hub.getWidth(), pageHeight (hub)));
    hub.setPage (MainComponent::marketplacePage);
    EXPECT_TRUE (hub.getMarketplace()->isVisible());
    EXPECT_FALSE (hub.getHomePage()->isVisible());
}

TEST (ShellPages, TheSidePanelIsHiddenShownAndResizedWithinItsLimits)
{
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();
    auto* panel = neighbours.assetBrowser;
    ASSERT_NE (panel, nullptr);

    // The FX Editor opens with the panel hidden and the "Show" strip; "Show" brings it back.
    hub.setPage (MainComponent::fxEditorPage);
    ASSERT_TRUE (hub.getShowAssetBrowserButton().isVisible());
    EXPECT_EQ (hub.getShowAssetBrowserButton().getBounds(),
               juce::Rectangle<int> (4, bandsHeight + 4, 42, pageHeight (hub) - 8));
    // The strip starts at 4 and is 42 wide; with 4 pixels after it the designer begins at 4 + 42 +
    // 4 = 50.
    EXPECT_EQ (neighbours.designer->component.getX(), 50);
    // The click is posted to the message loop, so the panel appears only during the pump.
    hub.getShowAssetBrowserButton().triggerClick();
    pump (20);
    EXPECT_TRUE (panel->component.isVisible());
    EXPECT_FALSE (hub.getShowAssetBrowserButton().isVisible());
    EXPECT_EQ (panel->component.getBounds().getWidth(), 300);
    // The bar takes the 4 pixels right of the 300-pixel panel, so the designer starts at 304. The
    // dock's width comes off its right side and the 30-pixel title off its top.
    EXPECT_EQ (hub.getResizeBar()->getBounds(), juce::Rectangle<int> (300, bandsHeight, 4, panel->component.getHeight()));
    EXPECT_EQ (neighbours.designer->component.getBounds(),
               juce::Rectangle<int> (304, bandsHeight + 30, hub.getWidth() - 304 - RightDockPanel::initialPreferredWidth, pageHeight (hub) - 30));

    // The panel's "Hide" keeps it hidden on the GUI Designer page; the sample and synth editors show it again.
    panel->onToggleVisibility();
    hub.setPage (MainComponent::guiDesignerPage);
    EXPECT_FALSE (panel->component.isVisible());
    EXPECT_TRUE (hub.getShowAssetBrowserButton().isVisible());

    for (const auto page : { MainComponent::sampleEditorPage, MainComponent::synthEditorPage })
    {
        panel->onToggleVisibility();
        hub.setPage (page);
        EXPECT_TRUE (panel->component.isVisible()) << page;
    }

    // Show Browser toggles the panel.
    EXPECT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::showBrowser)));
    // The loop above ends with the panel visible, so the first command hides it and the second
    // shows it.
    EXPECT_FALSE (panel->component.isVisible());
    EXPECT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::showBrowser)));
    EXPECT_TRUE (panel->component.isVisible());

    // Dragging the bar: the width follows, within 300..600.
    auto& bar = *hub.getResizeBar();
    // Each drag starts from the width the last one left: 300 + 120 = 420, then 420 - 500 is held
    // at 300, 300 + 1000 is held at 600, and 600 - 50 = 550. Reordering the pairs changes the
    // expected widths.
    const std::pair<int, int> drags[] = { { 120, 420 }, { -500, 300 }, { 1000, 600 }, { -50, 550 } };

    for (const auto& [dx, width] : drags)
    {
        drag (bar, dx);
        // The stored width, the panel and the bar's position must agree after each drag, or the
        // bar would drift away from the panel's edge.
        EXPECT_EQ (hub.getLeftPanelWidth(), width) << dx;
        EXPECT_EQ (panel->component.getWidth(), width) << dx;
        EXPECT_EQ (bar.getX(), width) << dx;
    }
}

TEST (ShellPages, TheNavigationSwitchesPagesAndDisablesPagesThatAreNotBuilt)
{
    FakeNeighbours neighbours;

    {
        // With these services pages 1, 5 and 6 have nothing to show and are disabled, while the FX
        // and Synth Editors stay enabled. The inner scope destroys this rig before the second one
        // is built from the same fakes.
        ShellRig rig ({}, neighbours.makeServices (false));
        auto* navigation = rig.hub().getNavigation();
        ASSERT_NE (navigation, nullptr);

        const std::pair<int, bool> available[] = { { 0, true }, { 1, false }, { 2, true }, { 3, true }, { 4, true },
                                                   { 5, false }, { 6, false }, { 8, true } };

        for (const auto& [page, enabled] : available)
            EXPECT_EQ (navigation->getButtonForPage (page)->isEnabled(), enabled) << page;

        // The Marketplace has no button at all, so callers that look up a button by page number
        // must expect null for it.
        EXPECT_EQ (navigation->getButtonForPage (7), nullptr);
    }

    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();
    auto* navigation = hub.getNavigation();
    ASSERT_NE (navigation, nullptr);
    // The three bars stack without gaps: menu 0 to 28, top bar 28 to 68, navigation 68 to 118.
    EXPECT_EQ (navigation->getBounds(), juce::Rectangle<int> (0, 68, hub.getWidth(), 50));
    EXPECT_EQ (hub.getTopBar()->getBounds(), juce::Rectangle<int> (0, 28, hub.getWidth(), 40));
    EXPECT_EQ (hub.getMenuBar()->getBounds(), juce::Rectangle<int> (0, 0, hub.getWidth(), 28));

    // Page 7 has no button and leaves no gap, so page 8 takes the eighth place, at x 7 * 120 =
    // 840.
    const int pages[] = { 0, 1, 2, 3, 4, 5, 6, 8 };

    for (int i = 0; i < (int) std::size (pages); ++i)
        EXPECT_EQ (navigation->getButtonForPage (pages[i])->getBounds(), juce::Rectangle<int> (i * 120, 0, 120, 50)) << pages[i];

    EXPECT_TRUE (navigation->getButtonForPage (0)->getToggleState());
    EXPECT_TRUE (navigation->getButtonForPage (1)->isEnabled());
    EXPECT_TRUE (navigation->getButtonForPage (0)->hasIcon());

    // The click is delivered by the pump. Then exactly one of these two buttons may be lit, so the
    // old one must go out as the new one lights.
    navigation->getButtonForPage (1)->triggerClick();
    pump (20);
    EXPECT_EQ (hub.getCurrentPage(), MainComponent::guiDesignerPage);
    EXPECT_TRUE (navigation->getButtonForPage (1)->getToggleState());
    EXPECT_FALSE (navigation->getButtonForPage (0)->getToggleState());

    // "Test" toggles the designer's preview and test mode.
    navigation->getTestButton().triggerClick();
    pump (20);
    EXPECT_TRUE (neighbours.designer->calls.contains ("testMode on"));

    const auto w = hub.getWidth();
    // Both buttons are placed from the right edge: "Test" starts at w - 120, and the connect
    // button, 10 pixels left of it, at w - 250. With y 8 and height 34 they are centred in the
    // 50-pixel bar.
    EXPECT_EQ (navigation->getTestButton().getBounds(), juce::Rectangle<int> (w - 10 - 110, 8, 110, 34));
    EXPECT_EQ (navigation->getConnectButton().getBounds(), juce::Rectangle<int> (w - 10 - 110 - 10 - 120, 8, 120, 34));
}

TEST (ShellPages, TheLitNavigationButtonIsThePageShownWhoeverShowedIt)
{
    // A bare page, enough to give Ctrl+4 a component to show; it ignores the engine host.
    struct FakePlayground final : PlaygroundPage
    {
        juce::Component component;
        juce::Component& getComponent() override { return component; }
        void setEngineHost (AudioModuleManager*) override {}
    };

    FakeNeighbours neighbours;
    auto services = neighbours.makeServices();
    services.makePlayground = [] { return std::make_unique<FakePlayground>(); };
    ShellRig rig ({}, std::move (services));
    auto& hub = rig.hub();
    auto* navigation = hub.getNavigation();
    // Keys and mouse events enter through the native window's peer, so they take the route of real
    // input. A window that is not on the desktop has no peer.
    auto* peer = rig.window->getPeer();
    ASSERT_NE (navigation, nullptr);
    ASSERT_NE (peer, nullptr);

    // Every page the bar asks for: lighting a button must not make the bar ask again.
    juce::Array<int> asked;
    // The init capture copies the hub's handler before the new one is assigned. The wrapper
    // therefore records the page and passes it on to the hub; without that call the bar's clicks
    // would change nothing.
    navigation->onPageSelected = [&asked, choose = navigation->onPageSelected] (int page)
    {
        asked.add (page);
        choose (page);
    };

    // Returns an action to run later, not an immediate key press. commandModifier is Ctrl on
    // Windows and Linux and Cmd on macOS.
    const auto key = [peer] (juce::juce_wchar c)
    {
        return [peer, c] { peer->handleKeyPress (juce::KeyPress (c, juce::ModifierKeys::commandModifier, 0)); };
    };

    // A press and a release of the left button through the window, as a user's click comes.
    const auto click = [&rig, navigation, peer] (int page)
    {
        return [&rig, navigation, peer, page]
        {
            // The button is looked up and its centre converted to window coordinates when the
            // action runs, not when the table is built, so the click uses the layout of that
            // moment.
            auto& button = *navigation->getButtonForPage (page);
            const auto at = rig.window->getLocalPoint (&button, button.getLocalBounds().getCentre().toFloat());
            const auto time = juce::Time::currentTimeMillis();

            // Three events 30 ms apart: a move with no button held, which puts the pointer over
            // the button, then the press, then the release that completes the click.
            for (const auto& [mods, offset] : { std::pair { juce::ModifierKeys(), 0 },
                                               { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 30 },
                                               { juce::ModifierKeys(), 60 } })
            {
                // JUCE keeps the modifiers in a global that components may read directly, so it is
                // set to match each event that is sent.
                juce::ModifierKeys::currentModifiers = mods;
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, time + offset, {}, 0);
            }
        };
    };

    // What the user does, the page then shown, and whether the bar itself chose it.
    struct Case { const char* action; std::function<void()> act; int shown; bool byTheBar; };
    // Each row starts on the page the row before it left, so the order is part of the test. The
    // Marketplace row leaves no button lit, and the last row clicks the button of the page already
    // shown: the bar still asks once and the button must stay lit.
    const Case cases[] = {
        { "click Sample Editor", click (2), MainComponent::sampleEditorPage, true },
        { "Ctrl+N (new project) on the Sample Editor", key ('n'), MainComponent::guiDesignerPage, false },
        { "Ctrl+1 on the GUI Designer", key ('1'), MainComponent::sampleEditorPage, false },
        { "Ctrl+2", key ('2'), MainComponent::guiDesignerPage, false },
        { "Ctrl+3", key ('3'), MainComponent::settingsPage, false },
        { "click FX Editor", click (3), MainComponent::fxEditorPage, true },
        { "Ctrl+4", key ('4'), MainComponent::playgroundPage, false },
        { "the hub shows the Marketplace (no button)", [&hub] { hub.setPage (MainComponent::marketplacePage); },
          MainComponent::marketplacePage, false },
        { "click Home", click (0), MainComponent::homePage, true },
        { "Ctrl+1 on Home", key ('1'), MainComponent::sampleEditorPage, false },
        { "View > Open Synth Editor", [&hub] { chooseMenuItem (hub, "View", "Open Synth Editor"); }, MainComponent::synthEditorPage, false },
        { "click Synth Editor, the page shown", click (4), MainComponent::synthEditorPage, true },
    };

    for (const auto& c : cases)
    {
        // Cleared before the action so that only requests caused by this row are counted.
        asked.clear();
        c.act();
        // The global modifiers are reset so that no held button or key carries over into the next
        // row.
        juce::ModifierKeys::currentModifiers = {};

        // A new project shows its page once the hub's timer has taken the load; then what is
        // still queued (a click's own callbacks) is delivered before the bar is looked at.
        pumpUntil ([&hub, &c] { return hub.getCurrentPage() == c.shown; }, 500);
        // When the expected page is already shown, as in the last row, pumpUntil returns at once,
        // and this pump is what delivers the click.
        pump (20);

        // A wrong page ends the test here, because the later rows rely on starting from this one.
        ASSERT_EQ (hub.getCurrentPage(), c.shown) << c.action;
        juce::StringArray askedPages;

        for (const auto page : asked)
            askedPages.add (juce::String (page));

        // The whole list is compared, so a bar that asks twice for the right page fails as well.
        // When a key, a menu or the hub changes the page, the list must stay empty although a
        // button lights up.
        EXPECT_EQ (asked, c.byTheBar ? juce::Array<int> { c.shown } : juce::Array<int>())
            << c.action << ": the bar asked for pages " << askedPages.joinIntoString (", ");

        // All eight buttons are checked, so a second lit one is found. For the Marketplace, page
        // 7, no number matches and all must be off.
        for (const auto page : { 0, 1, 2, 3, 4, 5, 6, 8 })
            EXPECT_EQ (navigation->getButtonForPage (page)->getToggleState(), page == c.shown)
                << c.action << ": the button of page " << page;
    }
}

TEST (ShellPages, TheTopBarRaisesItsCallbacksAndPlacesItsButtonsFromTheRight)
{
    // The bar is tested on its own, without a hub, so the callbacks set below are its only
    // listeners.
    AppTopBar bar;
    bar.setSize (1200, 40);
    EXPECT_EQ (bar.getVersionLabel().getText(), "Velmora 2.5.0");
    EXPECT_EQ (bar.getVersionLabel().getBounds(), juce::Rectangle<int> (10, 10, 260, 20));
    // Buttons are 90 wide with 10 between them, counted from the right edge: export ends at 1190,
    // then the left edges go down by 100 to 1100, 1000, 900 and 800.
    EXPECT_EQ (bar.getExportButton().getBounds(), juce::Rectangle<int> (1100, 10, 90, 20));
    EXPECT_EQ (bar.getSaveButton().getBounds(), juce::Rectangle<int> (1000, 10, 90, 20));
    EXPECT_EQ (bar.getNewButton().getBounds(), juce::Rectangle<int> (800, 10, 90, 20));

    juce::StringArray calls;
    bar.onNew = [&] { calls.add ("new"); };
    bar.onOpen = [&] { calls.add ("open"); };
    bar.onSave = [&] { calls.add ("save"); };
    bar.onExport = [&] { calls.add ("export"); };

    // The four clicks are queued here and delivered in order by the pump, so the list shows both
    // that each button has its own callback and that each fires once.
    for (auto* button : { &bar.getNewButton(), &bar.getOpenButton(), &bar.getSaveButton(), &bar.getExportButton() })
        button->triggerClick();

    pump (20);
    EXPECT_EQ (calls, juce::StringArray ({ "new", "open", "save", "export" }));

    // A narrow bar: every band is clamped at zero.
    bar.setSize (15, 5);
    // At width 15 there is not even room for one button and its margin (100 pixels), so unclamped
    // subtraction would go below zero.
    EXPECT_GE (bar.getExportButton().getWidth(), 0);
    EXPECT_FALSE (hasNegativeSize (bar));
}

TEST (ShellPages, ANarrowWindowGivesNoComponentANegativeSize)
{
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();
    // The window's usual minimum size would stop the hub from getting as small as this test needs,
    // so the limits are lowered first.
    rig.window->setResizeLimits (10, 10, 4000, 4000);

    for (const auto page : { 0, 1, 2, 3, 4, 5, 6, 7, 8 })
    {
        hub.setPage (page);
        // Far too small on purpose: 40 is less than the side panel's minimum of 300, and the three
        // bars use 118 of the 130 pixels in height, leaving 12 for all the rest.
        hub.setSize (40, 130);
        EXPECT_FALSE (hasNegativeSize (hub)) << page;
    }

    hub.setSize (MainComponent::initialWidth, MainComponent::initialHeight);
}

TEST (ShellPages, ScreenshotsOfEveryPage)
{
    FakeNeighbours neighbours;
    // Built without the optional pages, because the three pages captured here belong to the hub
    // itself.
    ShellRig rig ({}, neighbours.makeServices (false));
    auto& hub = rig.hub();

    const std::pair<int, const char*> pages[] = { { 0, "page-home.png" }, { 7, "page-marketplace.png" }, { 8, "page-settings.png" } };

    for (const auto& [page, name] : pages)
    {
        hub.setPage (page);
        // Gives the page time to handle its queued layout and paint messages before the picture is
        // taken.
        pump (50);
        saveScreenshot (hub, name);
    }
}
}
