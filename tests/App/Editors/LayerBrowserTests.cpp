// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Editors/EditorPagesTestSupport.h"
#include "Host/FaceWindow.h"

#include "editors/Connections/ParameterConnectionManager.h"
#include "editors/Layers/LayerBrowser.h"
#include "editors/Sections/SynthModuleSections.h"

#include <gtest/gtest.h>

namespace LayerBrowserTests
{
using namespace AppTests;
using namespace EditorPagesTests;

namespace
{
    /** A browser wired as the synth editor wires its row makers, 300 pixels wide. */
    struct Browser
    {
        Browser()
        {
            // The callbacks are set before a module is added, because a new section gets its rows
            // from them.
            browser.onCreateOSCComponents = SynthModuleSections::createOscillatorProperties;
            browser.onCreateLFOComponents = SynthModuleSections::createLFOProperties;
            browser.onCreateARPComponents = SynthModuleSections::createArpeggiatorProperties;
            // The rectangles expected in the tests follow from this size; the viewport, for one,
            // starts at 70 and takes the remaining 630 of the 700 pixels.
            browser.setBounds (0, 0, 300, 700);
        }

        // The index must be in range, as the result is dereferenced unchecked. It names a place in
        // the list, not a fixed layer, so call again after a deletion instead of keeping the
        // reference.
        LayerBrowser::LayerItem& item (int index) { return *browser.getItems()[index]; }

        /** Presses and releases the left button at a point of the browser through its window. */
        void clickAt (juce::Point<int> position)
        {
            // The pump runs whatever the click posted, so callers can check results as soon as
            // this returns.
            mouse.click (browser, position);
            pumpMessages();
        }

        /** The centre of a component inside the browser, in browser coordinates. */
        juce::Point<int> centreOf (juce::Component& component)
        {
            // getLocalPoint walks up through the parents, so the offsets of the section panel, the
            // content and the viewport's scrolling are all counted.
            return browser.getLocalPoint (&component, component.getLocalBounds().getCentre());
        }

        LayerBrowser browser;
        Velmora::Testing::Mouse mouse;
    };
}

TEST (LayerBrowser, ANewBrowserShowsOneLayerWithItsButtonsLaidOutAt300)
{
    Browser b;
    ASSERT_EQ (b.browser.getItems().size(), 1);
    EXPECT_EQ (b.item (0).name, "New Layer");
    EXPECT_TRUE (b.item (0).sections.isEmpty());
    EXPECT_EQ (b.browser.getTitleLabel().getText(), "Layers");
    EXPECT_EQ (b.browser.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 0, 300, 30));
    // The button sits 4 pixels inside the edges and 4 below the title: 30 + 4 = 34 down and 300 -
    // 8 = 292 wide. Another gap of 4 puts the viewport at 34 + 32 + 4 = 70.
    EXPECT_EQ (b.browser.getAddLayerButton().getBounds(), juce::Rectangle<int> (4, 34, 292, 32));
    EXPECT_EQ (b.browser.getViewport().getBounds(), juce::Rectangle<int> (0, 70, 300, 630));
    EXPECT_EQ (b.browser.getContentComponent().getWidth(), 280);
    EXPECT_EQ (b.item (0).deleteButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xffff0000));

    struct Case { const char* name; juce::TextButton& button; juce::Rectangle<int> bounds; };
    // The add buttons are 66 wide with gaps of 4, giving 6, 76 and 146. Delete ends at 218 + 56 =
    // 274, which is 6 short of the content's width of 280.
    const Case cases[] = {
        { "Delete", b.item (0).deleteButton, { 218, 6, 56, 18 } },
        { "Add OSC", b.item (0).addOscButton, { 6, 6, 66, 18 } },
        { "Add LFO", b.item (0).addLfoButton, { 76, 6, 66, 18 } },
        { "Add ARP", b.item (0).addArpButton, { 146, 6, 66, 18 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.button.getButtonText(), c.name);
        EXPECT_EQ (c.button.getBounds(), c.bounds) << c.name;
        // The buttons are children of the shared content component and not of a layer's own
        // component, so the bounds above are in content coordinates.
        EXPECT_EQ (c.button.getParentComponent(), &b.browser.getContentComponent()) << c.name;
    }
}

TEST (LayerBrowser, ModulesAreNumberedAcrossTypesAndTheContentFollowsOpenAndClosedSections)
{
    Browser b;
    // triggerClick only posts the click, so neither section exists until the pump. The clicks
    // arrive in the order posted, which makes the LFO the first module.
    b.item (0).addLfoButton.triggerClick();
    b.item (0).addOscButton.triggerClick();
    pumpMessages();

    ASSERT_EQ (b.item (0).sections.size(), 2);
    EXPECT_EQ (b.item (0).sections[0]->title, "LFO 1");
    EXPECT_EQ (b.item (0).sections[1]->title, "OSC 2");
    // The id is type, layer and position, both counted from zero, while the title counts from one.
    // The oscillator is the second module of layer 0, hence "OSC 2" but OSC_0_1.
    EXPECT_EQ (b.item (0).sections[0]->module.getProperty (IDs::moduleId).toString(), "LFO_0_0");
    EXPECT_EQ (b.item (0).sections[1]->module.getProperty (IDs::moduleId).toString(), "OSC_0_1");
    EXPECT_EQ ((int) b.item (0).sections[1]->module.getProperty (IDs::synthUnison), 1);
    EXPECT_EQ (b.browser.getContentComponent().getHeight(), 30 + 150 + 150);

    // Two open sections and one closed: 30 + 150 + 150 + 25.
    b.browser.addModuleToLayer (0, "ARP");
    // New sections start open, so this click closes the third one and its share of the height
    // drops from 150 to 25.
    b.item (0).sections[2]->headerButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (b.item (0).sections[2]->expanded);
    EXPECT_FALSE (b.item (0).sections[2]->panel.isVisible());
    EXPECT_EQ (b.browser.getContentComponent().getHeight(), 355);
    // The second section starts at 30 + 150 = 180. Its panel begins 29 lower, at 209, and stops 4
    // short of the section's end: 150 - 29 - 4 = 117.
    EXPECT_EQ (b.item (0).sections[1]->panel.getBounds(), juce::Rectangle<int> (4, 30 + 150 + 29, 272, 117));
    // The closed section starts at 330 and keeps 4 pixels above and below its header, so 25 - 8 =
    // 17 remain.
    EXPECT_EQ (b.item (0).sections[2]->headerButton.getBounds(), juce::Rectangle<int> (4, 30 + 300 + 4, 272, 17));

    // Rows come from the create callbacks; an index outside the list adds nothing.
    EXPECT_EQ (findRows (b.item (0).sections[2]->panel).size(), 7);
    // "OSC" is a valid type, so only the index can be the reason nothing is added: layer 0 is the
    // sole layer.
    b.browser.addModuleToLayer (5, "OSC");
    EXPECT_EQ (b.item (0).sections.size(), 3);
}

TEST (LayerBrowser, ADeleteButtonActsOnItsLayersCurrentPlace)
{
    Browser b;
    b.browser.addNewLayer ("B");
    b.browser.addNewLayer ("C");

    std::vector<int> deleted;
    b.browser.onLayerDeleted = [&] (int index) { deleted.push_back (index); };

    b.item (0).deleteButton.triggerClick();
    // The first deletion must finish before item (0) is looked up again; otherwise both clicks
    // would go to the same button.
    pumpMessages();
    b.item (0).deleteButton.triggerClick();   // the former second layer, now first
    pumpMessages();

    // Layer "B" was created at index 1 but reports 0, its place once the first layer has gone. An
    // index fixed at creation would give 0, 1.
    EXPECT_EQ (deleted, (std::vector<int> { 0, 0 }));
    ASSERT_EQ (b.browser.getItems().size(), 1);
    EXPECT_EQ (b.item (0).name, "C");
}

TEST (LayerBrowser, AddedModulesRegisterTheirConnectionsAndShowSentValues)
{
    Browser b;
    ParameterConnectionManager connections;
    // Set before the module is added, since adding it is what registers the connections, one for
    // each of the seven ARP rows.
    b.browser.connectionManager = &connections;
    b.browser.addModuleToLayer (0, "ARP");

    EXPECT_EQ (connections.connections.getNumChildren(), 7);
    // The key joins layer, module id and parameter: layer_0, ARP_0_0 and arpGate.
    const auto gate = connections.getConnection ("layer_0_ARP_0_0_arpGate");
    EXPECT_EQ (gate.guiComponentID, "ARP_0_0_gate");
    EXPECT_EQ (gate.moduleInstanceID, "ARP_0_0");

    LogCapture log;
    b.browser.updateModuleParameter ("arpSwing", 40.0f, "ARP_0_0");
    EXPECT_DOUBLE_EQ ((double) b.item (0).sections[0]->module.getProperty (IDs::arpSwing), 40.0);

    // No module has this id, so the value stays at 40. The single log line also shows that the
    // matching call before it logged nothing of the kind.
    b.browser.updateModuleParameter ("arpSwing", 10.0f, "OSC_9_9");
    EXPECT_DOUBLE_EQ ((double) b.item (0).sections[0]->module.getProperty (IDs::arpSwing), 40.0);
    EXPECT_EQ (log.count ("Could not find module with property [arpSwing]"), 1);
}

TEST (LayerBrowser, AConnectModeClickOnAModuleRowReportsItsParameter)
{
    // Declared first so that it is released last, after the browser and its window are gone.
    const Velmora::Testing::ScopedDisplayLock displayLock;
    Browser b;
    b.browser.addModuleToLayer (0, "OSC");
    b.browser.addModuleToLayer (0, "ARP");
    b.browser.setSize (300, 1000);
    // The browser needs a window of its own, because clickAt delivers its presses through one.
    b.browser.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    b.browser.setVisible (true);
    pumpMessages (50);

    struct Selection { juce::String parameter, layer, module; };
    std::vector<Selection> selections;
    b.browser.onParameterSelectedForConnection = [&] (const juce::String& p, const juce::String& l, const juce::String& m)
    {
        selections.push_back ({ p, l, m });
    };

    // Sections keep the order of adding: 0 is the oscillator and 1 the arpeggiator, which gives
    // the ids OSC_0_0 and ARP_0_1 expected below.
    auto* gateRow = findRowBelow (b.item (0).sections[1]->panel, "Arp Gate");
    auto* pulseRow = findRowBelow (b.item (0).sections[0]->panel, "Pulse Width");
    ASSERT_NE (gateRow, nullptr);
    ASSERT_NE (pulseRow, nullptr);

    // Outside connect mode a click reports nothing.
    b.clickAt (b.centreOf (*gateRow));
    EXPECT_TRUE (selections.empty());

    struct Case { juce::PropertyComponent* row; const char* parameter; const char* module; };
    const Case cases[] = { { gateRow, "arpGate", "ARP_0_1" }, { pulseRow, "synthPulseWidth", "OSC_0_0" } };

    for (const auto& c : cases)
    {
        selections.clear();
        // Set again on each pass, because a reported click turns connect mode off and clears the
        // pending id.
        b.browser.connectMode = true;
        b.browser.pendingComponentID = "comp_3";
        // Moves the click from the middle to a quarter of the way across: on a row 240 wide, from
        // 120 to 60.
        b.clickAt (b.centreOf (*c.row) - juce::Point<int> (c.row->getWidth() / 4, 0));

        ASSERT_EQ (selections.size(), 1u) << c.parameter;
        EXPECT_EQ (selections[0].parameter, c.parameter);
        EXPECT_EQ (selections[0].layer, "layer_0");
        EXPECT_EQ (selections[0].module, c.module);
        EXPECT_FALSE (b.browser.connectMode);
        EXPECT_TRUE (b.browser.pendingComponentID.isEmpty());
    }

    // A click outside every section leaves connect mode on.
    LogCapture log;
    b.browser.connectMode = true;
    b.browser.pendingComponentID = "comp_3";
    // Row 32 lies in the gap between the title, which ends at 30, and the button, which starts at
    // 34; column 1 is also left of the button's edge at 4.
    b.clickAt ({ 1, 32 });   // the browser itself, beside "+ Add Layer"
    EXPECT_TRUE (b.browser.connectMode);
    EXPECT_EQ (log.count ("No parameter ID found for clicked component"), 1);
}
}
