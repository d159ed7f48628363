// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Editors/EditorPagesTestSupport.h"
#include "Support/ImageFiles.h"

#include "editors/Connections/ControlValueRouter.h"
#include "editors/Synth/SynthEditor.h"

#include "Parameters/ProjectFile.h"
#include "Parameters/VUndoManager.h"

#include <gtest/gtest.h>

namespace SynthEditorTests
{
using namespace AppTests;
using namespace EditorPagesTests;

namespace
{
    // Holds a SynthEditor built over a project's instrument, at the fixed 300 x 600 size from
    // which the expected bounds in the layout test are worked out. The tests declare the Project
    // before the Page, so the editor is destroyed before the parameters it edits.
    struct Page
    {
        explicit Page (Project& p, bool withDesigner = true)
            : editor (p.instrument, withDesigner ? &p.designer : nullptr)
        {
            editor.setBounds (0, 0, 300, 600);
        }

        juce::StringArray sections() { return editor.getSettingsPanel().getSectionNames(); }
        // The lookup is repeated on each call, so a test need not keep a reference across a change
        // that may rebuild the items. The result is dereferenced unchecked: the index must be one
        // the browser holds at that moment.
        LayerBrowser::LayerItem& item (int index) { return *editor.getLayerBrowser().getItems()[index]; }

        SynthEditor editor;
    };

    // Looks at direct children of the preset and skips those of another type, so other nodes
    // beside the layers do not disturb the count.
    int countLayers (const juce::ValueTree& preset)
    {
        int n = 0;

        for (const auto& child : preset)
            n += child.hasType (IDs::LAYER) ? 1 : 0;

        return n;
    }

    // The two prefixes are those of the control names used in the routing test, such as
    // "layer_0_OSC_layer_0_synthWaveform" and "comp_3". An empty result shows that a value without
    // a valid link was not stored on the preset under the control's own name.
    juce::StringArray junkProperties (const juce::ValueTree& preset)
    {
        juce::StringArray junk;

        for (int i = 0; i < preset.getNumProperties(); ++i)
        {
            const auto name = preset.getPropertyName (i).toString();

            if (name.startsWith ("layer_") || name.startsWith ("comp_"))
                junk.add (name);
        }

        return junk;
    }
}

TEST (SynthEditor, TemplatesChangeThePresetAsOneUndoStepAndShowTheirSection)
{
    Project project;
    // Set without an undo manager, so this change is not recorded and the undo below has just the
    // template's own change to revert.
    project.preset().setProperty (IDs::synthEnabled, true, nullptr);
    Page page (project);
    EXPECT_EQ (page.sections(), juce::StringArray ("OSCILLATOR"));

    page.editor.getSampleTemplateButton().triggerClick();
    // triggerClick posts the click to the message queue instead of running it at once, so the
    // effect can be checked only after the queue is pumped.
    pumpMessages();
    EXPECT_FALSE ((bool) project.preset().getProperty (IDs::synthEnabled));
    EXPECT_EQ (page.sections(), juce::StringArray ("OSCILLATOR"));
    VUndoManager::undoLast();
    EXPECT_TRUE ((bool) project.preset().getProperty (IDs::synthEnabled));

    // The synchronous notification runs the box's change handler before the call returns, which is
    // why no pumping follows here, unlike after the button clicks.
    page.editor.getTemplateBox().setSelectedId (1, juce::sendNotificationSync);
    // The type is checked as well as the value, because a string or a double holding 1 would also
    // pass the cast to int on the next line.
    EXPECT_TRUE (project.preset().getProperty (IDs::synthWaveform).isInt());
    EXPECT_EQ ((int) project.preset().getProperty (IDs::synthWaveform), 1);
    // The comparison is exact, so the expected number has to take the same path through float:
    // (double) 0.01f is slightly below 0.01, and the plain double literal would not match it.
    EXPECT_EQ ((double) project.preset().getProperty (IDs::attack), (double) 0.01f);
    EXPECT_EQ ((double) project.preset().getProperty (IDs::release), (double) 0.4f);

    page.editor.getFXTemplateButton().triggerClick();
    pumpMessages();
    EXPECT_FALSE ((bool) project.preset().getProperty (IDs::synthEnabled));
    EXPECT_EQ (page.sections(), juce::StringArray ("COMPONENTS"));
}

TEST (SynthEditor, SectionRowsEditThePresetWithUndoAndTheComponentsSectionEditsNoPreset)
{
    Project project;
    // A known start value makes choosing entry 1 a real change and gives the undo an explicit 0 to
    // return to.
    project.preset().setProperty (IDs::synthWaveform, 0, nullptr);
    Page page (project);

    auto* waveform = findRow (page.editor.getSettingsPanel(), "OSCILLATOR", "Waveform");
    ASSERT_NE (waveform, nullptr);
    // Opens a fresh transaction, so that undoLast takes back the choice alone and not also
    // something recorded before it.
    VUndoManager::newTransaction ("Choose Saw");
    selectChoice (*waveform, 1);
    pumpMessages();
    EXPECT_TRUE (project.preset().getProperty (IDs::synthWaveform).isInt());
    EXPECT_EQ ((int) project.preset().getProperty (IDs::synthWaveform), 1);
    VUndoManager::undoLast();
    EXPECT_EQ ((int) project.preset().getProperty (IDs::synthWaveform), 0);

    page.editor.showModuleProperties ("COMP");
    // A ValueTree is a handle to shared data, so a plain assignment would follow later edits and
    // compare equal whatever happened. The deep copy keeps the state from before the edit.
    const auto before = project.preset().createCopy();
    auto* lfoType = findRow (page.editor.getSettingsPanel(), "COMPONENTS", "LFO Type");
    ASSERT_NE (lfoType, nullptr);
    selectChoice (*lfoType, 3);
    pumpMessages();
    EXPECT_TRUE (project.preset().isEquivalentTo (before));

    page.editor.showModuleProperties ("ARP");
    EXPECT_EQ (page.sections(), juce::StringArray ("ARPEGGIATOR"));
    // A module name that has no section empties the panel; the ARPEGGIATOR section from the step
    // before must not stay behind.
    page.editor.showModuleProperties ("NOISE");
    EXPECT_TRUE (page.sections().isEmpty());
}

// A new id is one above the largest number in use, not the layer count: a single layer stored as
// "layer_7" is followed by "layer_8", where counting would give "layer_1". Layers without a stored
// id are numbered by position.
TEST (SynthEditor, LayerIdsAreReadFromThePresetAndNewOnesNumberOnFromTheLargest)
{
    // storedIds has one entry per layer. An entry that is empty is not written, which leaves that
    // layer as it was created.
    struct Case { const char* label; juce::StringArray storedIds; juce::StringArray expectedIds; const char* nextId; };
    const Case cases[] = {
        { "no ids", { "", "" }, { "layer_0", "layer_1" }, "layer_2" },
        { "layer_7", { "layer_7" }, { "layer_7" }, "layer_8" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Project project;
        auto preset = project.preset();

        // The layer the project starts with counts towards the total, so the two-layer case
        // appends one and the one-layer case none. Reading the count again on each pass also gives
        // the new layer its index.
        while (countLayers (preset) < c.storedIds.size())
            preset.appendChild (createLayerState (countLayers (preset), "Extra"), nullptr);

        // Children are addressed by position, which works as long as the layers come first among
        // the preset's children.
        for (int i = 0; i < c.storedIds.size(); ++i)
            if (c.storedIds[i].isNotEmpty())
                preset.getChild (i).setProperty (IDs::layerId, c.storedIds[i], nullptr);

        // Built after the ids are written, because the test is about what the editor reads from an
        // existing preset.
        Page page (project);
        ASSERT_EQ (page.editor.getLayers().size(), c.expectedIds.size());

        for (int i = 0; i < c.expectedIds.size(); ++i)
            EXPECT_EQ (page.editor.getLayers()[i]->layerId, c.expectedIds[i]);

        EXPECT_EQ (page.editor.getLayerBrowser().getItems().size(), c.expectedIds.size());
        EXPECT_EQ (page.editor.getSecondLayerBrowser()->getItems().size(), c.expectedIds.size());

        page.editor.getLayerBrowser().getAddLayerButton().triggerClick();
        pumpMessages();
        const auto last = page.editor.getLayers().size() - 1;
        EXPECT_EQ (page.editor.getLayers()[last]->layerId, c.nextId);
        EXPECT_EQ (countLayers (preset), c.expectedIds.size() + 1);
        // Comparing two ValueTrees with == asks whether they are the same node, not whether their
        // contents match. The editor's layer must therefore be the one stored in the preset, not a
        // copy of it.
        EXPECT_EQ (preset.getChildWithProperty (IDs::layerId, c.nextId), page.editor.getLayers()[last]->state);
    }
}

// Follows one added oscillator through the places that must agree on it: the layer's state tree,
// the browser section, the connection list and the layer module list.
TEST (SynthEditor, AddOscRegistersEightConnectionsToTheModuleTheBrowserShows)
{
    Project project;
    Page page (project);
    page.item (0).addOscButton.triggerClick();
    pumpMessages();

    const auto layer = page.editor.getLayers()[0]->state;
    const auto osc = layer.getChildWithProperty (IDs::moduleId, "OSC_layer_0");
    ASSERT_TRUE (osc.isValid());
    EXPECT_TRUE (osc.hasType (IDs::OSC));
    EXPECT_EQ (osc.getProperty (IDs::layerId).toString(), "layer_0");
    // The layer held by the editor has to hang in the project's own tree; edits to a detached copy
    // would be lost on saving.
    EXPECT_EQ (layer.getParent(), project.preset());

    // The browser's section edits that very node, and every connection names it.
    ASSERT_EQ (page.item (0).sections.size(), 1);
    EXPECT_EQ (page.item (0).sections[0]->module, osc);

    const auto& connections = page.editor.connectionManager.connections;
    EXPECT_EQ (connections.getNumChildren(), 8);

    for (const auto& node : connections)
    {
        // A connection id joins the layer id, the module id and the parameter name with
        // underscores. The module id contains the layer id itself, hence "layer_0" + "OSC_layer_0"
        // + "synthPan" with layer_0 in it twice.
        EXPECT_TRUE (node.getProperty (IDs::connectionID).toString().startsWith ("layer_0_OSC_layer_0_"));
        EXPECT_EQ (node.getProperty (IDs::moduleInstanceID).toString(), "OSC_layer_0");
    }

    // The component id ends in "pan" while the parameter is called "synthPan", so neither name can
    // be derived by simply cutting the other.
    EXPECT_EQ (page.editor.connectionManager.getConnection ("layer_0_OSC_layer_0_synthPan").guiComponentID, "OSC_layer_0_pan");

    // A second oscillator of the layer gets an id of its own.
    page.item (0).addOscButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (layer.getChildWithProperty (IDs::moduleId, "OSC_layer_0_2").isValid());
    EXPECT_EQ (page.item (0).sections[1]->module.getProperty (IDs::moduleId).toString(), "OSC_layer_0_2");

    const auto list = page.editor.getLayerModuleList();
    ASSERT_EQ (list.size(), 1u);
    ASSERT_EQ (list[0].modules.size(), 2u);
    // Display names count from 1 for each module, whereas the id gets a number only from the
    // second module on: "OSC 1" is OSC_layer_0 and "OSC 2" is OSC_layer_0_2.
    EXPECT_EQ (list[0].modules[0].moduleName, "OSC 1");
    EXPECT_EQ (list[0].modules[1].moduleInstanceID, "OSC_layer_0_2");
    EXPECT_EQ (page.editor.getLayers()[0]->panel.getSectionNames(), juce::StringArray ({ "OSC 1", "OSC 2" }));
}

TEST (SynthEditor, RemovingALayerIsOneUndoStepAndKeepsTheLastLayer)
{
    Project project;
    Page page (project);
    // Has to exist before the first click so that the message about the last layer is captured.
    LogCapture log;

    // The only layer stays, in the preset and, once the browser has caught up, on the page.
    page.item (0).deleteButton.triggerClick();
    pumpMessages();
    ASSERT_TRUE (pumpUntil ([&] { return page.editor.getLayerBrowser().getItems().size() == 1; }));
    EXPECT_EQ (countLayers (project.preset()), 1);
    EXPECT_EQ (page.editor.getLayers().size(), 1);
    EXPECT_EQ (log.count ("last layer"), 1);

    // One of two goes, and one undo brings it back everywhere.
    project.instrument.getCurrentPreset()->addLayer();
    ASSERT_TRUE (pumpUntil ([&] { return page.editor.getLayerBrowser().getItems().size() == 2; }));
    ASSERT_EQ (page.editor.getLayers().size(), 2);

    page.item (1).deleteButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (countLayers (project.preset()), 1);
    EXPECT_EQ (page.editor.getLayers().size(), 1);
    EXPECT_EQ (page.editor.getLayerBrowser().getItems().size(), 1);

    VUndoManager::undoLast();
    // The undo restores the tree at once, so the preset can be checked before any message is
    // pumped, while the browser items need the wait below.
    EXPECT_EQ (countLayers (project.preset()), 2);
    ASSERT_TRUE (pumpUntil ([&] { return page.editor.getLayerBrowser().getItems().size() == 2; }));
    EXPECT_EQ (page.editor.getLayers().size(), 2);
}

// The section follows two sources: the selectedComp property of the design tree, and the callbacks
// of the canvas when a component is placed or deselected.
TEST (SynthEditor, TheSelectedDesignElementPicksTheSettingsSection)
{
    Project project;
    Page page (project);
    auto gui = project.gui();

    struct Case { int selected; juce::StringArray sections; };
    // Each case starts from the selection the previous one left, so a section that was not
    // replaced would show up. 0 brings back the synth's own section, and 9 matches no element and
    // leaves the panel empty.
    const Case cases[] = {
        { 3, { "3 - PROPERTIES" } },
        { 0, { "OSCILLATOR" } },
        { 2, { "2 - PROPERTIES" } },
        { 9, {} },
    };

    for (const auto& c : cases)
    {
        gui.setProperty (IDs::selectedComp, c.selected, nullptr);
        // Read without pumping messages: the panel has to change within the setProperty call,
        // through the tree's synchronous listeners.
        EXPECT_EQ (page.sections(), c.sections) << c.selected;
    }

    // The last case left the panel empty, so an element is selected again before its rows are
    // counted.
    gui.setProperty (IDs::selectedComp, 2, nullptr);
    EXPECT_EQ (findRows (page.editor.getSettingsPanel()).size(), 5);
    EXPECT_NE (findRow (page.editor.getSettingsPanel(), "2 - PROPERTIES", "Control Link"), nullptr);

    // A placed canvas component shows its own rows over a detached node.
    ASSERT_NE (page.editor.getCanvas(), nullptr);
    FakePlaced knob ("Knob", { 10, 20, 80, 80 });
    page.editor.getCanvas()->onComponentAdded (&knob);
    EXPECT_EQ (page.sections(), juce::StringArray ("Knob - PROPERTIES"));
    // The cast gives null both when the row is missing and when it is not a text field, so the
    // single assertion below covers both.
    auto* x = dynamic_cast<juce::TextPropertyComponent*> (findRow (page.editor.getSettingsPanel(), "Knob - PROPERTIES", "X"));
    ASSERT_NE (x, nullptr);
    EXPECT_EQ (x->getText(), "10");
    // Deselecting leads back to the synth's own section, although the test last set selectedComp
    // to 2: it must not fall back to "2 - PROPERTIES".
    page.editor.getCanvas()->onComponentSelected (nullptr);
    EXPECT_EQ (page.sections(), juce::StringArray ("OSCILLATOR"));
}

TEST (SynthEditor, LaysOutItsTemplateStripLayersTabAndCanvasAt300)
{
    Project project;
    Page page (project);

    struct Case { const char* name; juce::Component& component; juce::Rectangle<int> bounds; };
    // The strip takes y 2 to 42 and the content starts at 44, leaving 556 of the 600 pixels.
    // Across, the controls are 4 apart (2 + 96 + 4 = 102, then 168 and 234) and the last ends at
    // 298, 2 short of the edge. Tabs and canvas share the full width, 280 + 20 = 300.
    const Case cases[] = {
        { "template box", page.editor.getTemplateBox(), { 2, 2, 96, 40 } },
        { "Synth Template", page.editor.getSynthTemplateButton(), { 102, 2, 62, 40 } },
        { "Sample Template", page.editor.getSampleTemplateButton(), { 168, 2, 62, 40 } },
        { "FX Template", page.editor.getFXTemplateButton(), { 234, 2, 64, 40 } },
        { "layer tabs", page.editor.getLayerTabs(), { 0, 44, 280, 556 } },
        { "canvas", *page.editor.getCanvas(), { 280, 44, 20, 556 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.component.getBounds(), c.bounds) << c.name;

    EXPECT_EQ (page.editor.getLayerTabs().getTabNames(), juce::StringArray ("Layers"));
    EXPECT_EQ (page.editor.getLayerTabs().getTabContentComponent (0), &page.editor.getLayerBrowser());
    // Id 0 is how a ComboBox reports that nothing is selected, so opening the page applies no
    // template.
    EXPECT_EQ (page.editor.getTemplateBox().getSelectedId(), 0);
}

// Runs in two halves: a live link drives the module and the project is saved, then the saved file
// is opened in a new editor, where the module exists but its connection does not.
TEST (SynthEditor, AConnectedControlChangesItsModuleAndAStaleLinkWritesNothing)
{
    const Velmora::Testing::TempFolder folder;
    const auto file = folder / "project.vlmra";
    const juce::String link ("layer_0_OSC_layer_0_synthWaveform");
    // Outlives both halves, so the count at the end covers the successful delivery as well as the
    // three stale ones.
    LogCapture log;

    {
        Project project;
        Page page (project);
        page.item (0).addOscButton.triggerClick();
        pumpMessages();

        ControlValueRouter router;
        // The router resolves the link and leaves the actual write to this callback; its result
        // decides whether a delivery counts as done.
        const auto writer = [&] (int layer, const juce::String& name, float value, const juce::String& module)
        {
            return page.editor.setLayerModuleParameter (layer, name, value, module);
        };

        // 0.4 of four waveforms is the second one.
        EXPECT_TRUE (router.deliver (link, 0.4f, project.instrument.getCurrentPreset(), &page.editor.connectionManager, writer));
        const auto osc = page.item (0).sections[0]->module;
        EXPECT_DOUBLE_EQ ((double) osc.getProperty (IDs::synthWaveform), 1.0);

        // A module the layer does not hold is reported, not dropped silently.
        EXPECT_FALSE (page.editor.setLayerModuleParameter (0, "synthWaveform", 2.0f, "OSC_layer_9"));
        EXPECT_EQ (log.count ("no module \"OSC_layer_9\""), 1);

        // A control not linked yet writes nothing either.
        EXPECT_FALSE (router.deliver ("comp_3", 0.7f, project.instrument.getCurrentPreset(), &page.editor.connectionManager, writer));
        EXPECT_TRUE (junkProperties (project.preset()).isEmpty());

        ASSERT_TRUE (ProjectFile::save (project.root, file).wasOk());
    }

    const auto loaded = ProjectFile::load (file);
    ASSERT_TRUE (loaded.wasOk());
    auto instrumentTree = loaded.tree.getChildWithName (IDs::INSTRUMENT);
    InstrumentParameters instrument (instrumentTree);
    SynthEditor editor (instrument, nullptr);

    // The layer's module came back, but its connection did not: the control writes nothing.
    ASSERT_EQ (editor.getLayerBrowser().getItems()[0]->sections.size(), 1);
    ControlValueRouter router;
    const auto writer = [&] (int layer, const juce::String& name, float value, const juce::String& module)
    {
        return editor.setLayerModuleParameter (layer, name, value, module);
    };

    // Repeated because a moving control sends many values: each delivery must fail, yet the log
    // may name the link just once.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (router.deliver (link, 0.9f, instrument.getCurrentPreset(), &editor.connectionManager, writer));

    EXPECT_TRUE (junkProperties (instrument.getCurrentPreset()->getPresetState()).isEmpty());
    EXPECT_EQ (log.count (link.quoted()), 1);
}

TEST (SynthEditor, ANewlySelectedPresetBringsItsLayersAndRows)
{
    Project project;
    auto first = project.preset();
    auto second = project.addSecondPreset();
    // Both presets start from the same value, so the checks at the end can tell which of them the
    // row has written to.
    first.setProperty (IDs::synthWaveform, 0, nullptr);
    second.setProperty (IDs::synthWaveform, 0, nullptr);
    Page page (project);
    ASSERT_EQ (page.editor.getLayers().size(), 1);

    project.instrument.selectPreset (1);
    // The page follows the preset switch later, on the message loop. One layer turning into two is
    // the sign that it has caught up.
    ASSERT_TRUE (pumpUntil ([&] { return page.editor.getLayers().size() == 2; }));
    EXPECT_EQ (page.editor.getLayers()[0]->state, second.getChild (0));
    EXPECT_EQ (page.editor.getLayerBrowser().getItems()[1]->name, "Second B");

    // Looked up after the switch, since a row found earlier would belong to the first preset's
    // panel.
    auto* waveform = findRow (page.editor.getSettingsPanel(), "OSCILLATOR", "Waveform");
    ASSERT_NE (waveform, nullptr);
    selectChoice (*waveform, 2);
    pumpMessages();
    EXPECT_EQ ((int) second.getProperty (IDs::synthWaveform), 2);
    EXPECT_EQ ((int) first.getProperty (IDs::synthWaveform), 0);
}

// Asserts nothing about the page; it fills one layer with an oscillator and an LFO and saves the
// picture for a person to look at.
TEST (SynthEditor, Screenshot)
{
    Project project;
    Page page (project);
    page.editor.setSize (900, 560);
    page.item (0).addOscButton.triggerClick();
    page.item (0).addLfoButton.triggerClick();
    pumpMessages();
    // Index 1 is the section of the module added second, the LFO.
    page.editor.getLayerBrowser().getItems()[0]->sections[1]->headerButton.triggerClick();
    pumpMessages();
    Velmora::Testing::saveScreenshot (page.editor, "synth-editor-page.png");
}
}
