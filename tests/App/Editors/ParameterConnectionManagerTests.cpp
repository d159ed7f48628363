// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Connections/LayerModuleParameter.h"
#include "editors/Connections/ParameterConnectionManager.h"

#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

namespace ParameterConnectionManagerTests
{
namespace
{
    // Builds a node by hand with three properties and no layer, module or connection id. The
    // lookup and change tests append it straight to the manager's list, so they can place a node
    // there that did not go through addConnection.
    juce::ValueTree shortNode (const juce::String& component, const juce::String& parameter, bool active)
    {
        juce::ValueTree node (IDs::Connection);
        node.setProperty (IDs::guiComponentID, component, nullptr);
        node.setProperty (IDs::parameterID, parameter, nullptr);
        node.setProperty (IDs::connectionActive, active, nullptr);
        return node;
    }
}

TEST (ParameterConnectionManager, BuildsTheConnectionIdAndTheFullNode)
{
    // One addConnection call and the id it should return. The id joins "layer_", the layer number,
    // the module and the parameter with underscores; the component has no part in it.
    struct Case
    {
        int layer;
        const char* parameter;
        const char* module;
        const char* component;
        const char* expectedId;
    };

    // An empty module turns into "global" in the id: layer -1 with "gain" gives
    // "layer_-1_global_gain". The negative layer number is written as it stands.
    const Case cases[] = {
        { 0, "synthWaveform", "OSC_layer_1", "comp_3", "layer_0_OSC_layer_1_synthWaveform" },
        { -1, "gain", "", "", "layer_-1_global_gain" },
        { 12, "lfoRate", "LFO_layer_2", "LFO_layer_2_rate", "layer_12_LFO_layer_2_lfoRate" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedId);
        // A new manager for each case, so child 0 below is the node of this case.
        ParameterConnectionManager manager;
        EXPECT_EQ (manager.addConnection (c.layer, c.parameter, c.module, c.component), c.expectedId);

        ASSERT_EQ (manager.connections.getNumChildren(), 1);
        const auto node = manager.connections.getChild (0);
        EXPECT_EQ (node.getType(), IDs::Connection);

        // A ValueTree keeps its properties in the order they were first set, and the loop below
        // compares by position, so setting them in another order fails here.
        const juce::Identifier order[] = { IDs::guiComponentID, IDs::parameterID, IDs::layerIndex, IDs::layerID,
                                           IDs::moduleInstanceID, IDs::connectionID, IDs::connectionActive };
        // Asserted before the loop, because a node with more than these seven properties would
        // make the loop read past the end of the array.
        ASSERT_EQ (node.getNumProperties(), (int) std::size (order));

        for (int i = 0; i < node.getNumProperties(); ++i)
            EXPECT_EQ (node.getPropertyName (i), order[i]) << i;

        EXPECT_EQ (node[IDs::guiComponentID].toString(), c.component);
        EXPECT_EQ ((int) node[IDs::layerIndex], c.layer);
        // The layer is stored twice, as a number in layerIndex and as text in layerID: 12 and
        // "12".
        EXPECT_EQ (node[IDs::layerID].toString(), juce::String (c.layer));
        EXPECT_EQ (node[IDs::moduleInstanceID].toString(), c.module); // "global" is only in the id
        EXPECT_TRUE ((bool) node[IDs::connectionActive]);
    }
}

// Two nodes never share an id after addConnection here: the third call finds its id already in the
// list, the old node goes and the new one is appended.
TEST (ParameterConnectionManager, ADuplicateReplacesTheFirstNodeAndMovesToTheEnd)
{
    ParameterConnectionManager manager;
    manager.addConnection (0, "synthWaveform", "OSC_layer_1", "comp_1");
    manager.addConnection (1, "lfoRate", "LFO_layer_1", "comp_2");
    // The same layer, module and parameter as the first call give the same id, although the
    // component differs.
    manager.addConnection (0, "synthWaveform", "OSC_layer_1", "comp_9");

    ASSERT_EQ (manager.connections.getNumChildren(), 2);
    // With the first node removed, the LFO node moves from index 1 to index 0.
    EXPECT_EQ (manager.connections.getChild (0)[IDs::connectionID].toString(), "layer_1_LFO_layer_1_lfoRate");
    EXPECT_EQ (manager.connections.getChild (1)[IDs::connectionID].toString(), "layer_0_OSC_layer_1_synthWaveform");
    EXPECT_EQ (manager.connections.getChild (1)[IDs::guiComponentID].toString(), "comp_9");
}

TEST (ParameterConnectionManager, FindsOnlyActiveNodes)
{
    ParameterConnectionManager manager;
    const auto id = manager.addConnection (2, "arpGate", "ARP_layer_3", "comp_5");

    // An inactive copy first, the active one later: the later one is still found.
    auto inactive = manager.connections.getChild (0).createCopy();
    // The copy keeps the connection id of the original, so the active flag is what separates the
    // two for the lookup.
    inactive.setProperty (IDs::connectionActive, false, nullptr);
    // A different component id shows which of the two nodes the lookup returned.
    inactive.setProperty (IDs::guiComponentID, "stale", nullptr);
    // Index 0 puts the copy ahead of the active node, so a search that stopped at the first
    // matching id would return "stale".
    manager.connections.addChild (inactive, 0, nullptr);

    const auto found = manager.getConnection (id);
    EXPECT_TRUE (found.connectionActive);
    EXPECT_EQ (found.guiComponentID, "comp_5");
    EXPECT_EQ (found.parameterID, "arpGate");
    EXPECT_EQ (found.layerID, "2");
    EXPECT_EQ (found.moduleInstanceID, "ARP_layer_3");

    // An id that no node carries gives an inactive result with empty strings, so a caller can tell
    // a miss by connectionActive.
    const auto none = manager.getConnection ("layer_9_global_gain");
    EXPECT_FALSE (none.connectionActive);
    EXPECT_TRUE (none.guiComponentID.isEmpty() && none.parameterID.isEmpty() && none.layerID.isEmpty()
                 && none.moduleInstanceID.isEmpty());

    // The empty id finds the first active node without an id: the first active short node.
    manager.connections.appendChild (shortNode ("comp_1", "filterCutoff", false), nullptr);
    manager.connections.appendChild (shortNode ("comp_2", "drive", true), nullptr);
    EXPECT_EQ (manager.getConnection ({}).guiComponentID, "comp_2");
}

TEST (ParameterConnectionManager, ReportsChangesOfStateAndTargetButNotAdditions)
{
    ParameterConnectionManager manager;
    int calls = 0;
    // The counter is captured by reference, so each callback shows up in the local variable at
    // once.
    manager.onConnectionChanged = [&calls] { ++calls; };

    manager.addConnection (0, "synthPan", "OSC_layer_1", "comp_1");
    manager.connections.appendChild (shortNode ("comp_2", "gain", true), nullptr);
    EXPECT_EQ (calls, 0);

    // A ValueTree is a handle to shared data, so changes made through this variable reach the node
    // in the manager's list.
    auto node = manager.connections.getChild (0);
    node.setProperty (IDs::connectionActive, false, nullptr);
    node.setProperty (IDs::parameterID, "synthSpread", nullptr);
    node.setProperty (IDs::guiComponentID, "comp_7", nullptr);
    // Three properties were changed and two reports are expected. The count alone does not tell
    // which change went unreported.
    EXPECT_EQ (calls, 2);
}

TEST (LayerModuleParameter, WritesOnlyWhatTheModuleCarries)
{
    // Layer 0 stays empty and layer 1 gets the module, so a right module name with the wrong layer
    // can be tested.
    juce::ValueTree layer0 ("LAYER_ENTRY"), layer1 ("LAYER_ENTRY");
    juce::ValueTree osc ("MODULE");
    osc.setProperty (IDs::moduleId, "OSC_layer_1", nullptr);
    osc.setProperty ("synthEnabled", false, nullptr);
    osc.setProperty ("Synth Enabled", false, nullptr);
    osc.setProperty ("synthPan", 0.0, nullptr);
    layer1.appendChild (osc, nullptr);

    // The array holds handles to the same nodes, so a write through it can be read back from osc.
    const juce::Array<juce::ValueTree> layers { layer0, layer1 };

    struct Case
    {
        const char* label;
        int layer;
        const char* module;
        const char* parameter;
        float value;
        bool expected;
    };

    // Each case breaks one condition and keeps the rest valid. The last one shows that a write
    // does not add a property the module lacks.
    const Case refused[] = {
        { "layer below the list", -1, "OSC_layer_1", "synthPan", 0.3f, false },
        { "layer beyond the list", 2, "OSC_layer_1", "synthPan", 0.3f, false },
        { "module not in the layer", 0, "OSC_layer_1", "synthPan", 0.3f, false },
        { "unknown module", 1, "LFO_layer_1", "synthPan", 0.3f, false },
        { "property the module lacks", 1, "OSC_layer_1", "synthDetune", 0.3f, false },
    };

    // A deep copy, not a second handle, so later writes to osc would not alter it.
    const auto before = osc.createCopy();

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.label);
        EXPECT_FALSE (writeLayerModuleParameter (layers, c.layer, c.parameter, c.value, c.module));
        // synthPan starts at 0.0 and the cases pass 0.3, so a write that went through would make
        // the trees differ.
        EXPECT_TRUE (osc.isEquivalentTo (before));
    }

    // The link name of a switch stores a boolean; the property identifier is no link name and
    // stores the number.
    EXPECT_TRUE (writeLayerModuleParameter (layers, 1, "Synth Enabled", 0.7f, "OSC_layer_1"));
    EXPECT_TRUE (osc["Synth Enabled"].isBool());
    EXPECT_TRUE ((bool) osc["Synth Enabled"]);

    EXPECT_TRUE (writeLayerModuleParameter (layers, 1, "synthEnabled", 1.0f, "OSC_layer_1"));
    // The property held a boolean before; the write replaces it with a double instead of keeping
    // the old type.
    EXPECT_TRUE (osc["synthEnabled"].isDouble());
    EXPECT_DOUBLE_EQ ((double) osc["synthEnabled"], 1.0);

    EXPECT_TRUE (writeLayerModuleParameter (layers, 1, "synthPan", 0.25f, "OSC_layer_1"));
    // 0.25 is exact both as float and as double, so the widened value compares equal; 0.3f would
    // not equal 0.3.
    EXPECT_DOUBLE_EQ ((double) osc["synthPan"], 0.25);
}
}
