// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Editors/EditorPagesTestSupport.h"
#include "App/ShellRig.h"
#include "Host/FaceWindow.h"
#include "Support/ImageFiles.h"

#include "shell/Layout/AppNavigation.h"

#include "editors/Connections/ControlValueRouter.h"
#include "editors/Dock/RightDockPanel.h"
#include "editors/Fx/FXEditor.h"
#include "editors/Synth/SynthEditor.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/PresetParameters.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace DesignWiringTests
{
using namespace Velmora::Testing;
using EditorPagesTests::LogCapture;

namespace
{
    // Property in which turn() leaves an element's position. It is written before the link is
    // looked at, so an unlinked element still keeps its new value.
    const juce::Identifier componentValue ("componentValue");

    /** A design canvas over the project's GUI tree that selects, links and reports values as
        the real one does. */
    struct WiringCanvas final : GuiDesignerPage::Canvas
    {
        // A ValueTree is a shared handle: this one refers to the GUI node of the project state
        // itself, so links and values written through it are seen by whoever reads that state.
        juce::ValueTree gui;

        // The selection lives in the tree as a one-based element number, with 0 for none, so the
        // result holds one number or is empty.
        juce::Array<int> getSelection() const override
        {
            const int selected = gui.getProperty (IDs::selectedComp, 0);
            return selected > 0 ? juce::Array<int> { selected } : juce::Array<int>();
        }

        void deselectAll() override { gui.setProperty (IDs::selectedComp, 0, nullptr); }

        // Stores the selection first, so a listener that asks getSelection() from the callback
        // already sees element n. The number is stored unchecked but reported only when it names a
        // child: with 15 children, 15 reports child index 14, while 16 is stored and reported to
        // nobody.
        void selectComponent (int n, bool) override
        {
            gui.setProperty (IDs::selectedComp, n, nullptr);

            if (n >= 1 && n <= gui.getNumChildren() && onComponentSelected)
                onComponentSelected (gui.getChild (n - 1)[IDs::linkID].toString(), n);
        }

        // Unlike the selection, which bypasses undo with a null manager, a link change is recorded
        // in the shared undo manager. Numbers outside 1 to the child count are ignored.
        void setComponentLinkID (int n, const juce::String& link) override
        {
            if (n >= 1 && n <= gui.getNumChildren())
                gui.getChild (n - 1).setProperty (IDs::linkID, link, VUndoManager::get());
        }

        /** Moves element n's knob or fader to `value`; unlinked elements report nothing. */
        void turn (int n, float value)
        {
            auto element = gui.getChild (n - 1);
            element.setProperty (componentValue, value, nullptr);
            const auto link = element[IDs::linkID].toString();

            // A missing linkID property reads as an empty string, so an element that never had a
            // link stops here just like one marked "No Link".
            if (link.isEmpty() || link == "No Link")
                return;

            // The element's type picks the callback. Elements that are neither FADER nor KNOB take
            // the new value but report nothing.
            if (element.hasType (IDs::FADER) && onFaderValueChanged)
                onFaderValueChanged (link, value);
            else if (element.hasType (IDs::KNOB) && onKnobValueChanged)
                onKnobValueChanged (link, value);
        }

        void updateCompIndices() override {}
        void refreshLayers() override {}
        // One flat colour is enough for the export test, which recognises this canvas by the
        // centre pixel of the picture.
        void paintToImage (juce::Image& target) override
        {
            juce::Graphics g (target);
            g.fillAll (juce::Colours::teal);
        }

        void copySelectedComponents() override {}
        void deleteSelectedComponents() override {}
        void selectAll() override {}
        void pasteComponents (int, int) override {}
    };

    struct WiringDesigner final : GuiDesignerPage
    {
        juce::Component component;
        // Held by value, so the canvas and the callbacks set on it go away with the page. A
        // rebuilt page starts with empty callbacks and has to be wired again.
        WiringCanvas canvas;

        juce::Component& getComponent() override { return component; }
        Canvas* getCanvas() override { return &canvas; }
        juce::ValueTree getGuiTree() override { return canvas.gui; }
        void setCurrentPreset (PresetParameters*) override {}
        juce::ApplicationCommandTarget* getCommandTarget() override { return nullptr; }
        void setPreviewAndTestMode (bool) override {}
    };

    /** The program's services with a wiring designer (followed across rebuilds) and no side
        panel component, so the hub places the side contents itself. */
    struct Designers
    {
        // Not owned: the page belongs to whoever called the factory. Null until the first page is
        // made, then replaced at each rebuild.
        WiringDesigner* current = nullptr;

        // The factory captures this object by address, so it has to outlive the rig that uses the
        // services. The tests declare their Designers before the ShellRig, which makes the rig go
        // first.
        ShellServices makeServices()
        {
            ShellServices services;
            services.makeGuiDesigner = [this] (juce::ValueTree state, InstrumentParameters&, juce::MidiKeyboardState&)
            {
                auto page = std::make_unique<WiringDesigner>();
                // Takes a handle to the GUI child, not a copy, so the page edits the very state it
                // was built from.
                page->canvas.gui = state.getChildWithName (IDs::GUI);
                current = page.get();
                return page;
            };
            return services;
        }

        WiringCanvas& canvas() { return current->canvas; }
        // Looks the element up through the current page at each call, by the same one-based number
        // the canvas uses. A handle kept across a reload would still refer to the tree it came
        // from.
        juce::ValueTree element (int n) { return current->canvas.gui.getChild (n - 1); }
    };

    /** Collects what is written to standard output while it lives. */
    struct StdoutCapture
    {
        // Depends on the order of the fields: text is declared before previous, so the stream
        // already exists when its buffer is handed to std::cout.
        StdoutCapture() : previous (std::cout.rdbuf (text.rdbuf())) {}
        // Runs before the fields are destroyed, so std::cout has its old buffer back by the time
        // text goes away.
        ~StdoutCapture() { std::cout.rdbuf (previous); }

        // The text is not cleared, so each call returns everything written since the capture
        // began.
        juce::StringArray lines() const { return juce::StringArray::fromLines (juce::String (text.str())); }

        std::ostringstream text;
        std::streambuf* previous;
    };

    // Formats through a default output stream, so an expected line has the same digits as one
    // written to std::cout with <<. Another float conversion could round or pad differently.
    juce::String streamed (float value)
    {
        std::ostringstream s;
        s << value;
        return s.str();
    }

    // Returns a handle to the live preset, looked up anew at each call. Callers that want a
    // before-and-after comparison must take createCopy(), or they would compare the node with
    // itself.
    juce::ValueTree currentPreset (MainComponent& hub)
    {
        return hub.getEngineHost()->getInstrumentParameters().getCurrentPreset()->getPresetState();
    }

    /** Properties named after a link rather than a parameter, on any PRESET of the project. */
    juce::StringArray junkProperties (const juce::ValueTree& tree)
    {
        // Checks the property names of PRESET nodes, not values: a link such as "layer_0_..." is
        // expected as the value of an element's linkID. The recursion descends through nodes of
        // every type, so a PRESET is found at any depth.
        juce::StringArray junk;

        if (tree.hasType (IDs::PRESET))
            for (int i = 0; i < tree.getNumProperties(); ++i)
                if (const auto name = tree.getPropertyName (i).toString(); name.startsWith ("layer_") || name.startsWith ("comp_"))
                    junk.add (name);

        for (const auto& child : tree)
            junk.addArray (junkProperties (child));

        return junk;
    }
}

// Each case writes a link into an element, turns it, and reads the parameter back from the current
// preset. Display names and parameter IDs are both used as links, since either has to lead to the
// same property.
TEST (DesignWiring, DesignedControlsSetTheParameterTheirLinkNamesMappedByItsKind)
{
    Designers designers;
    ShellRig rig ({}, designers.makeServices());
    auto& hub = rig.hub();
    ASSERT_NE (designers.current, nullptr);
    ASSERT_EQ (designers.current->canvas.gui.getNumChildren(), 15);   // the default template and its IMAGES
    // Four choices give the indices 0 to 3, which the expected waveform values in the table below
    // are worked out from.
    ASSERT_EQ (lChoices[lSynthWaveform].size(), 4);

    // turn() chooses its callback by element type, so one element of each kind is needed to cover
    // both routes into the hub.
    constexpr int knob = 5, fader = 11;
    // Uses the parameter table's own range, so the expectation follows any skew or change of
    // limits there.
    const auto cutoff = [] (float v) { return lParamRanges[lFilterCutoff].convertFrom0to1 (v); };

    struct Case { int element; const char* link; float value; const juce::Identifier& property; float expected; };
    // Toggles switch on strictly above the middle: 0.51 gives 1, 0.5 gives 0. A choice scales by
    // the highest index and rounds: 0.4 * 3 = 1.2 gives 1, 0.5 * 3 = 1.5 gives 2, and 1.0 gives 3.
    // The voice count reaches both ends of its range, 1 and 32.
    const Case cases[] = {
        { knob,  "Filter Cutoff",    0.3f,  IDs::filterCutoff,  cutoff (0.3f) },
        { fader, "filterCutoff",     0.8f,  IDs::filterCutoff,  cutoff (0.8f) },
        { knob,  "Synth Enabled",    0.51f, IDs::synthEnabled,  1.0f },
        { fader, "synthEnabled",     0.5f,  IDs::synthEnabled,  0.0f },
        { knob,  "Synth Waveform",   0.5f,  IDs::synthWaveform, 2.0f },   // 1.5 goes to the even neighbour
        { knob,  "synthWaveform",    0.4f,  IDs::synthWaveform, 1.0f },
        { fader, "Synth Waveform",   1.0f,  IDs::synthWaveform, 3.0f },
        { knob,  "Number of Voices", 0.0f,  IDs::numVoices,     1.0f },
        { fader, "numVoices",        1.0f,  IDs::numVoices,     32.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.link) + " at " + juce::String (c.value));
        // Written straight into the tree: turn() reads the link at the moment it is called, so
        // nothing has to be notified between cases.
        designers.element (c.element).setProperty (IDs::linkID, c.link, nullptr);
        designers.canvas().turn (c.element, c.value);
        EXPECT_FLOAT_EQ ((float) (double) currentPreset (hub).getProperty (c.property), c.expected);
    }

    // Each value is traced with the parameter, the property and both values.
    {
        StdoutCapture out;
        designers.element (knob).setProperty (IDs::linkID, "Filter Cutoff", nullptr);
        designers.canvas().turn (knob, 0.3f);
        // Called directly because turn() covers knobs and faders but has no route for toggles.
        designers.canvas().onParameterToggled ("synthEnabled", 1.0f);

        const auto c = streamed (cutoff (0.3f));
        juce::StringArray expected;
        expected.add ("MainComponent: onKnobValueChanged for Filter Cutoff (filterCutoff) val: 0.3 -> mapped: " + c);
        expected.add ("Knob value processed -> parameter filterCutoff = " + c);
        expected.add ("MainComponent: onParameterToggled for synthEnabled (synthEnabled) val: 1 -> mapped: 1");
        expected.add ("Parameter toggled -> parameter synthEnabled = 1");
        expected.removeEmptyStrings();
        auto lines = out.lines();
        // Drops blank entries, such as one left by the final line break, so the comparison is
        // about the traced lines and their order.
        lines.removeEmptyStrings();
        EXPECT_EQ (lines, expected);
        EXPECT_TRUE ((bool) currentPreset (hub).getProperty (IDs::synthEnabled));
    }

    // A control waiting for its connection writes nothing, and says so once.
    LogCapture log;
    // A deep copy, because currentPreset() returns the live node.
    const auto before = currentPreset (hub).createCopy();
    designers.element (knob).setProperty (IDs::linkID, "comp_3", nullptr);

    // Two different values with one expected message show that the report is made once for the
    // link, not once per movement.
    for (const auto value : { 0.2f, 0.7f })
        designers.canvas().turn (knob, value);

    EXPECT_TRUE (currentPreset (hub).isEquivalentTo (before));
    EXPECT_EQ (log.count ("\"comp_3\""), 1);

    // An unlinked control reports nothing at all.
    designers.element (knob).setProperty (IDs::linkID, "No Link", nullptr);
    designers.canvas().turn (knob, 0.9f);
    EXPECT_TRUE (currentPreset (hub).isEquivalentTo (before));
}

// The steps build on each other: add a module, arm, change the pending element, pick a parameter,
// drive the module, then save and reload. A failure early on makes the later checks meaningless,
// which is why the preconditions are assertions.
TEST (DesignWiring, AnElementClickedWhileArmedOnTheSynthPageIsConnectedToALayerModuleParameter)
{
    Designers designers;
    ShellRig rig ({}, designers.makeServices());
    auto& hub = rig.hub();
    auto* dock = hub.getRightDock();
    auto* navigation = hub.getNavigation();
    ASSERT_TRUE (dock != nullptr && navigation != nullptr && hub.getSynthEditor() != nullptr);

    // The page has to be chosen before arming: the connect mode checked below is the one that
    // belongs to the page on show.
    hub.setPage (MainComponent::synthEditorPage);
    auto& browser = hub.getSynthEditor()->getLayerBrowser();
    ASSERT_TRUE (browser.isShowing());
    // triggerClick() only posts the click. The message loop must run before its effect can be
    // read, hence the pump after it.
    browser.getItems()[0]->addOscButton.triggerClick();
    pump (20);
    ASSERT_EQ (browser.getItems()[0]->sections.size(), 1);

    // Element 2 drives a layer module through a connection made earlier.
    designers.element (2).setProperty (IDs::linkID, "layer_0_earlier_synthWaveform", nullptr);
    const auto elementTwoBefore = designers.element (2).createCopy();

    // Armed with element 2 selected: it waits under its placeholder.
    designers.canvas().selectComponent (2, false);
    navigation->getConnectButton().triggerClick();
    pump (20);
    ASSERT_TRUE (dock->isConnectArmed());
    EXPECT_EQ (dock->getConnectMode(), RightDockPanel::ConnectMode::synthEditor);
    EXPECT_EQ (hub.getPendingConnectIndex(), 2);
    // The placeholder is "comp_" plus the element number and has overwritten the element's real
    // link, so that link must be remembered to be given back later.
    EXPECT_EQ (designers.element (2)[IDs::linkID].toString(), "comp_2");
    EXPECT_TRUE (browser.connectMode);
    EXPECT_EQ (browser.pendingComponentID, "comp_2");

    // A click on element 5 takes its place; element 2 gets its own link back (the placeholder
    // would leave it linked to nothing).
    StdoutCapture out;
    designers.canvas().selectComponent (5, false);
    EXPECT_EQ (hub.getPendingConnectIndex(), 5);
    // Element 5 already has a link of its own, and the click uses that as the pending ID instead
    // of a "comp_5" placeholder.
    EXPECT_EQ (browser.pendingComponentID, "knob2");
    EXPECT_EQ (hub.getSynthEditor()->pendingComponentID, "knob2");
    EXPECT_TRUE (out.lines().contains ("Component 5 (linkID: knob2) selected for connection, waiting for parameter selection"));
    EXPECT_TRUE (designers.element (2).isEquivalentTo (elementTwoBefore));

    // A module parameter picked in the layer browser completes the connection.
    auto* pulseRow = EditorPagesTests::findRowBelow (browser.getItems()[0]->sections[0]->panel, "Pulse Width");
    ASSERT_NE (pulseRow, nullptr);
    Mouse mouse;
    // Clicks a quarter of the width left of the centre: in a row 200 wide, at 100 - 50 = 50.
    mouse.click (*pulseRow, pulseRow->getLocalBounds().getCentre() - juce::Point<int> (pulseRow->getWidth() / 4, 0));
    pump (20);

    const auto link = designers.element (5)[IDs::linkID].toString();
    // The link written to the element is also the key under which the connection manager keeps the
    // connection.
    const auto connection = hub.getSynthEditor()->connectionManager.getConnection (link);
    EXPECT_TRUE (link.startsWith ("layer_0_")) << link;
    EXPECT_EQ (connection.parameterID, "synthPulseWidth");
    EXPECT_EQ (connection.guiComponentID, "knob2");
    EXPECT_FALSE (dock->isConnectArmed());
    EXPECT_FALSE (navigation->getConnectButton().getToggleState());
    // -1 means that no element is pending.
    EXPECT_EQ (hub.getPendingConnectIndex(), -1);
    EXPECT_FALSE (browser.connectMode);
    EXPECT_TRUE (browser.pendingComponentID.isEmpty());
    EXPECT_TRUE (designers.element (2).isEquivalentTo (elementTwoBefore));

    // The control now moves its module's value.
    const auto module = browser.getItems()[0]->sections[0]->module;
    const auto position = ControlValueRouter::findParameterPosition ("synthPulseWidth");
    // Rejects a negative position as well as one past the table before it is used as an index.
    ASSERT_TRUE (juce::isPositiveAndBelow (position, (int) lNumParams));
    designers.canvas().turn (5, 0.25f);
    EXPECT_FLOAT_EQ ((float) (double) module[IDs::synthPulseWidth], lParamRanges[(size_t) position].convertFrom0to1 (0.25f));
    EXPECT_TRUE (junkProperties (hub.getState()).isEmpty());

    // Saved and opened again, the connection is gone: the control writes nothing.
    const TempFolder folder;
    const auto file = folder / "wired.vlmra";
    ASSERT_TRUE (hub.getProjectFiles().writeProject (file));
    hub.loadProjectFromFile (file);
    // The load finishes through the message loop, so the pages and the designer must not be
    // touched until the reload is no longer pending.
    ASSERT_TRUE (pumpUntil ([&] { return ! hub.isReloadPending(); }));
    pump (20);
    // Reads from the rebuilt page, since the factory has replaced the current designer. The link
    // itself survives in the file even though its connection does not.
    ASSERT_EQ (designers.element (5)[IDs::linkID].toString(), link);
    EXPECT_FALSE (hub.getAppParameters().hasUnsavedChanges());   // rebuilding the pages is no edit

    LogCapture log;
    const auto instrument = hub.getState().getChildWithName (IDs::INSTRUMENT);
    // Taken from the reloaded project and covering the whole INSTRUMENT node, so a write outside
    // the current preset would show up too.
    const auto before = instrument.createCopy();

    for (const auto value : { 0.9f, 0.1f })
        designers.canvas().turn (5, value);

    EXPECT_TRUE (instrument.isEquivalentTo (before));
    EXPECT_TRUE (junkProperties (hub.getState()).isEmpty());
    EXPECT_EQ (log.count (link.quoted()), 1);

    // The rebuilt canvas and layer browsers are wired again.
    designers.element (3).setProperty (IDs::linkID, "filterCutoff", nullptr);
    // Full position maps to the top of the range, so the expected value is simply its end.
    designers.canvas().turn (3, 1.0f);
    EXPECT_FLOAT_EQ ((float) (double) currentPreset (hub)[IDs::filterCutoff], lParamRanges[lFilterCutoff].end);
    EXPECT_TRUE (hub.getSynthEditor()->getLayerBrowser().onParameterSelectedForConnection != nullptr);
    ASSERT_NE (hub.getSynthEditor()->getSecondLayerBrowser(), nullptr);
    EXPECT_TRUE (hub.getSynthEditor()->getSecondLayerBrowser()->onParameterSelectedForConnection != nullptr);
}

// Differs from the Synth page, where a click while armed moves the pending state to the clicked
// element. Here the click serves to find a parameter, and the element chosen at arming stays the
// target.
TEST (DesignWiring, OnTheFXPageAClickWhileArmedKeepsThePendingElementAndOpensItsSection)
{
    Designers designers;
    ShellRig rig ({}, designers.makeServices());
    auto& hub = rig.hub();
    auto* dock = hub.getRightDock();
    auto* navigation = hub.getNavigation();
    auto* fxEditor = hub.getFXEditor();
    ASSERT_TRUE (dock != nullptr && navigation != nullptr && fxEditor != nullptr);

    hub.setPage (MainComponent::fxEditorPage);
    auto& panel = dock->fxEditorPanel;
    // Everything starts closed, so an open CHORUS section afterwards must come from the click on
    // the element linked to chorusMix.
    panel.setAllSectionsOpen (false);
    const auto chorus = panel.getPropertyPanel().getSectionNames().indexOf ("CHORUS");
    // indexOf() gives -1 for a missing name, which must not reach isSectionOpen().
    ASSERT_GE (chorus, 0);
    designers.element (5).setProperty (IDs::linkID, "chorusMix", nullptr);

    designers.canvas().selectComponent (2, false);
    navigation->getConnectButton().triggerClick();
    pump (20);
    ASSERT_TRUE (dock->isConnectArmed());
    EXPECT_EQ (dock->getConnectMode(), RightDockPanel::ConnectMode::fxEditor);
    EXPECT_TRUE (fxEditor->connectMode);
    EXPECT_EQ (fxEditor->pendingComponentID, "comp_2");

    designers.canvas().selectComponent (5, false);
    EXPECT_EQ (hub.getPendingConnectIndex(), 2);
    EXPECT_TRUE (panel.getPropertyPanel().isSectionOpen (chorus));
    EXPECT_EQ (designers.element (5)[IDs::linkID].toString(), "chorusMix");

    // A row of the dock's FX panel completes it on the pending element.
    dock->onParameterSelected (IDs::chorusRate);
    EXPECT_EQ (designers.element (2)[IDs::linkID].toString(), "chorusRate");
    EXPECT_EQ (designers.element (5)[IDs::linkID].toString(), "chorusMix");
    EXPECT_FALSE (dock->isConnectArmed());
    EXPECT_FALSE (navigation->getConnectButton().getToggleState());
    EXPECT_FALSE (fxEditor->connectMode);
    EXPECT_TRUE (fxEditor->pendingComponentID.isEmpty());

    // With nothing selected and nothing pending a parameter pick changes nothing and stays armed.
    designers.canvas().deselectAll();
    // Copied after deselectAll(), because the selection is itself a property of this tree and
    // clearing it would count as a difference.
    const auto before = hub.getState().createCopy();
    navigation->getConnectButton().triggerClick();
    pump (20);
    ASSERT_TRUE (dock->isConnectArmed());
    dock->onParameterSelected (IDs::attack);
    EXPECT_TRUE (hub.getState().isEquivalentTo (before));
    EXPECT_TRUE (dock->isConnectArmed());
    EXPECT_TRUE (navigation->getConnectButton().getToggleState());

    // Disarming keeps the pending element: the next arming takes it up, not the selection.
    navigation->getConnectButton().triggerClick();
    designers.element (7).removeProperty (IDs::linkID, nullptr);
    // Shows later that arming with element 9 selected leaves it without a placeholder, because
    // element 7 is still pending.
    const auto elementNine = designers.element (9).createCopy();
    designers.canvas().selectComponent (7, false);
    navigation->getConnectButton().triggerClick();
    navigation->getConnectButton().triggerClick();
    pump (20);
    ASSERT_FALSE (dock->isConnectArmed());
    // The index outlives disarming while the editor's pending ID is cleared. The next arming
    // rebuilds the ID from the index, giving "comp_7".
    EXPECT_EQ (hub.getPendingConnectIndex(), 7);
    EXPECT_EQ (fxEditor->pendingComponentID, "");

    designers.canvas().selectComponent (9, false);
    navigation->getConnectButton().triggerClick();
    pump (20);
    ASSERT_TRUE (dock->isConnectArmed());
    EXPECT_EQ (hub.getPendingConnectIndex(), 7);
    EXPECT_EQ (fxEditor->pendingComponentID, "comp_7");
    EXPECT_TRUE (designers.element (9).isEquivalentTo (elementNine));
}

TEST (DesignWiring, TheEditorPagesShowTheirDockPanelAndTheSynthLayersFillTheSidePanel)
{
    // The program as it is: no designer yet, and the hub places the side contents itself.
    {
        // Lives in its own block, so this hub is gone before the second one is built.
        ShellRig rig;
        auto& hub = rig.hub();
        auto* navigation = hub.getNavigation();
        auto* dock = hub.getRightDock();
        ASSERT_TRUE (navigation != nullptr && dock != nullptr && hub.getSynthEditor() != nullptr);

        navigation->getButtonForPage (MainComponent::synthEditorPage)->triggerClick();
        pump (20);
        ASSERT_EQ (hub.getCurrentPage(), MainComponent::synthEditorPage);
        auto& layerTabs = hub.getSynthEditor()->getLayerTabs();
        EXPECT_TRUE (layerTabs.isShowing());
        // The layer tabs fill a column 300 wide, starting directly below the bands and as high as
        // the page.
        EXPECT_EQ (layerTabs.getBounds(), juce::Rectangle<int> (0, bandsHeight, 300, pageHeight (hub)));
        EXPECT_EQ (dock->tabs.getCurrentTabIndex(), (int) RightDockPanel::synthEditorTab);
        // isShowing() needs every parent to be visible, so tabs on show next to a hidden editor
        // prove that the hub has placed them outside it.
        EXPECT_FALSE (hub.getSynthEditor()->isVisible());

        auto& item = *hub.getSynthEditor()->getLayerBrowser().getItems()[0];
        // Gives the layer some modules, so the screenshot shows filled sections.
        item.addOscButton.triggerClick();
        item.addLfoButton.triggerClick();
        pump (50);
        saveScreenshot (hub, "main-window-synth-editor.png");

        navigation->getButtonForPage (MainComponent::fxEditorPage)->triggerClick();
        pump (50);
        EXPECT_FALSE (layerTabs.isShowing());
        EXPECT_TRUE (hub.getShowAssetBrowserButton().isShowing());
        EXPECT_EQ (dock->tabs.getCurrentTabIndex(), (int) RightDockPanel::fxEditorTab);
        EXPECT_TRUE (dock->fxEditorPanel.isShowing());
        EXPECT_FALSE (hub.getFXEditor()->isVisible());
        saveScreenshot (hub, "main-window-fx-editor.png");
    }

    // A side panel component frames the layer tabs on the Synth Editor page only.
    Designers designers;
    auto services = designers.makeServices();
    struct Panel final : AssetBrowserPanel
    {
        juce::Component component;
        // Not owned: the panel merely points at a component that belongs to an editor page.
        juce::Component* content = nullptr;
        bool beta = false;
        juce::Component& getComponent() override { return component; }
        void setContent (juce::Component* c) override { content = c; }
        void setBetaNotice (bool shown) override { beta = shown; }
        bool hasBetaNotice() const override { return beta; }
    };
    Panel* panel = nullptr;
    // Captures the local pointer by reference, so panel is declared before the rig that calls the
    // factory. The panel object itself belongs to the caller.
    services.makeAssetBrowser = [&panel] { auto p = std::make_unique<Panel>(); panel = p.get(); return p; };
    ShellRig framed ({}, std::move (services));
    ASSERT_NE (panel, nullptr);

    // Page 4 is the Synth Editor. Ending on page 1 again checks that leaving it takes the content
    // and the beta notice away, not just that entering sets them.
    for (const auto page : { 1, 2, 3, 4, 1 })
    {
        framed.hub().setPage (page);
        EXPECT_EQ (panel->content == &framed.hub().getSynthEditor()->getLayerTabs(), page == 4) << page;
        EXPECT_EQ (panel->beta, page == 4) << page;
    }

    // A reload makes new pages; the panel lets go of the old layer tabs first.
    framed.hub().setPage (MainComponent::synthEditorPage);
    // Kept for its address alone; the component may be gone after the reload, so it must not be
    // dereferenced.
    auto* oldTabs = panel->content;
    framed.hub().reloadSampler();
    EXPECT_NE (panel->content, oldTabs);
}

TEST (DesignWiring, PresetChoicesOfTheDesignAndTheExportPictureReachTheHub)
{
    struct CapturingExport final : ExportService
    {
        void showSettingsWindow (ExportHost&, const juce::ValueTree&, const juce::Image& screenshot) override
        {
            // juce::Image shares its pixels between copies, so an earlier shot stays as it was
            // only if the hub paints each export into a new image.
            shots.push_back (screenshot);
        }

        std::vector<juce::Image> shots;
    };

    Designers designers;
    auto services = designers.makeServices();
    CapturingExport* exporter = nullptr;
    services.makeExportService = [&exporter] { auto e = std::make_unique<CapturingExport>(); exporter = e.get(); return e; };
    ShellRig rig ({}, std::move (services));
    auto& hub = rig.hub();
    auto& instrument = hub.getEngineHost()->getInstrumentParameters();

    // A designed preset selector picks a preset of the open project; the engine stays on it.
    instrument.addPreset ("Second");
    pump (20);
    // Preset numbers count from zero, so the one just added is the number of presets minus one.
    designers.canvas().onPresetSelected (instrument.getNumPresets() - 1);
    EXPECT_EQ (instrument.getCurrentPreset()->getPresetName(), "Second");
    // Comparing ValueTrees with == asks whether both refer to the same node, not whether they look
    // alike. An engine working on an equal copy would fail here.
    EXPECT_EQ (instrument.getInstrumentState(), hub.getState().getChildWithName (IDs::INSTRUMENT));

    // Each export gets a new picture of the design canvas at the designer's size.
    hub.setPage (MainComponent::guiDesignerPage);
    hub.launchExportDialog();
    ASSERT_NE (exporter, nullptr);
    ASSERT_EQ (exporter->shots.size(), 1u);
    // A copy of the image handle, not a reference: the second export appends to the vector and may
    // move its elements.
    const auto shot = exporter->shots[0];
    EXPECT_EQ (shot.getBounds(), designers.current->component.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (shot.getWidth() / 2, shot.getHeight() / 2), juce::Colours::teal);

    // Resizing the window changes the designer's size, so the second picture must differ from the
    // first in its bounds.
    hub.setSize (1200, 800);
    hub.launchExportDialog();
    ASSERT_EQ (exporter->shots.size(), 2u);
    EXPECT_EQ (exporter->shots[1].getBounds(), designers.current->component.getLocalBounds());
    EXPECT_NE (exporter->shots[1].getBounds(), shot.getBounds());
    hub.setSize (MainComponent::initialWidth, MainComponent::initialHeight);

    // A refused storage permission is shown; the desktop grants it, so nothing shows at start.
    const auto findWarning = []() -> juce::TopLevelWindow*
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w->getName() == "Permissions warning")
                return w;

        return nullptr;
    };

    EXPECT_EQ (findWarning(), nullptr);
    hub.onStoragePermissionResult (false);
    // The warning appears through the message loop, so it is waited for. Ending its modal state
    // also takes effect later, hence the second wait below.
    ASSERT_TRUE (pumpUntil ([&] { return findWarning() != nullptr; }));
    findWarning()->exitModalState (0);
    EXPECT_TRUE (pumpUntil ([&] { return findWarning() == nullptr; }));
}
}
