// SPDX-License-Identifier: GPL-3.0-or-later
// The face stacks, hides and fades its elements by the designer's layers, as the designer's
// canvas shows them, not by the order of the GUI children.
#include "FaceTestFixture.h"
#include "GUI/LayerStacking.h"
#include "Parameters/GUITree.h"
#include "Parameters/TreeValues.h"

namespace FaceLayersTests
{
using namespace Velmora::Testing;

namespace
{
    using FaceLayers = FaceFixture;

    juce::ValueTree layer (const juce::String& id, bool visible = true, float opacity = 1.0f)
    {
        auto node = createGUILayerState (id, 0);
        node.setProperty (IDs::layerID, id, nullptr);
        node.setProperty (IDs::layerVisible, visible, nullptr);
        node.setProperty (IDs::opacity, opacity, nullptr);
        return node;
    }

    juce::ValueTree onLayer (juce::ValueTree node, const juce::String& layerID)
    {
        node.setProperty (IDs::layerID, layerID, nullptr);
        return node;
    }
}

TEST (LayerStacking, KeysOrderBandsThenLayersFrontFirstThenPosition)
{
    using LayerStacking::Key;
    struct Case { const char* label; Key back, front; };
    const Case cases[] = {
        { "unplaced behind placed",         { 0, 0, 9 }, { 1, 5, 1 } },
        { "members above the rest",         { 1, 0, 9 }, { 2, 7, 1 } },
        { "flat layer 0 in front",          { 1, 1, 1 }, { 1, 0, 2 } },
        { "later element above on a layer", { 1, 2, 3 }, { 1, 2, 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_TRUE (LayerStacking::isBehind (c.back, c.front));
        EXPECT_FALSE (LayerStacking::isBehind (c.front, c.back));
    }

    // Groups fold into the state of their layers.
    auto layers = createBlankGUIState().getChildWithName (IDs::LAYERS);
    auto group = createGUILayerGroupState ("Group");
    group.setProperty (IDs::opacity, 0.5f, nullptr);
    group.setProperty (IDs::layerVisible, false, nullptr);
    group.appendChild (layer ("inner", true, 0.5f), nullptr);
    layers.appendChild (layer ("top"), nullptr);
    layers.appendChild (group, nullptr);

    const LayerStacking::Layers index (layers);
    ASSERT_NE (index.find ("inner"), nullptr);
    EXPECT_EQ (index.find ("inner")->flatIndex, 1);
    EXPECT_FALSE (index.find ("inner")->shown);
    EXPECT_FLOAT_EQ (index.find ("inner")->alpha, 0.25f);
    EXPECT_EQ (index.find ("top")->flatIndex, 0);
    EXPECT_EQ (index.find ("missing"), nullptr);
    EXPECT_FALSE (LayerStacking::Layers().exists());
}

TEST_F (FaceLayers, ElementsAreStackedShownAndFadedByTheirLayers)
{
    // Children in the order back, middle, front by layer, but listed front first: the face must
    // not draw them in child order.
    auto gui = makeGui();
    auto layers = gui.getOrCreateChildWithName (IDs::LAYERS, nullptr);
    layers.appendChild (layer ("front"), nullptr);
    layers.appendChild (layer ("middle", true, 0.5f), nullptr);
    layers.appendChild (layer ("back"), nullptr);
    layers.appendChild (layer ("hidden", false), nullptr);

    gui.appendChild (onLayer (knob ("Attack", 100, 100), "front"), nullptr);
    gui.appendChild (onLayer (knob ("Decay", 110, 110), "middle"), nullptr);
    gui.appendChild (onLayer (knob ("Sustain", 120, 120), "back"), nullptr);
    gui.appendChild (knob ("Release", 130, 130), nullptr);                      // no layer: at the back
    gui.appendChild (onLayer (knob ("Filter Cutoff", 140, 140), "hidden"), nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    ASSERT_EQ (view.getKnobs().size(), 5u);

    const auto firstKnob = gui.indexOf (gui.getChildWithName (IDs::KNOB));
    const auto z = [&] (int n) { return view.getIndexOfChildComponent (view.getComponentForNode (faceNode (*processor, firstKnob + n))); };

    EXPECT_LT (z (3), z (2)) << "an element without a layer lies behind those on layers";
    EXPECT_LT (z (2), z (1));
    EXPECT_LT (z (1), z (0)) << "flat layer 0 lies in front";

    auto* middle = view.getComponentForNode (faceNode (*processor, firstKnob + 1));
    auto* hidden = view.getComponentForNode (faceNode (*processor, firstKnob + 4));
    EXPECT_NEAR (middle->getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (middle->isVisible());
    EXPECT_FALSE (hidden->isVisible());
}

TEST_F (FaceLayers, AFaceWithoutLayersKeepsChildOrder)
{
    auto gui = makeGui();
    gui.removeChild (gui.getChildWithName (IDs::LAYERS), nullptr);
    gui.appendChild (knob ("Attack", 100, 100), nullptr);
    gui.appendChild (knob ("Decay", 110, 110), nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    const auto firstKnob = gui.indexOf (gui.getChildWithName (IDs::KNOB));
    const auto z = [&] (int n) { return view.getIndexOfChildComponent (view.getComponentForNode (faceNode (*processor, firstKnob + n))); };
    EXPECT_LT (z (0), z (1));
}

TEST_F (FaceLayers, MembersOfAPanelAreStackedByLayerInsideIt)
{
    auto gui = makeGui();
    auto layers = gui.getOrCreateChildWithName (IDs::LAYERS, nullptr);
    layers.appendChild (layer ("front"), nullptr);
    layers.appendChild (layer ("layer_1"), nullptr);
    layers.appendChild (layer ("back"), nullptr);

    gui.appendChild (panel ("P", 50, 50, 300, 300), nullptr);
    auto a = onLayer (knob ("Attack", 100, 100), "front");
    auto b = onLayer (knob ("Decay", 110, 110), "back");
    a.setProperty (IDs::parentPanelId, "P", nullptr);
    b.setProperty (IDs::parentPanelId, "P", nullptr);
    gui.appendChild (a, nullptr);
    gui.appendChild (b, nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    const auto panelAt = gui.indexOf (gui.getChildWithName (IDs::PanelContainer));
    auto* front = view.getComponentForNode (faceNode (*processor, panelAt + 1));
    auto* back = view.getComponentForNode (faceNode (*processor, panelAt + 2));
    ASSERT_NE (front, nullptr);
    ASSERT_NE (back, nullptr);
    auto* parent = front->getParentComponent();
    ASSERT_EQ (parent, back->getParentComponent());
    EXPECT_NE (parent, &view) << "members live inside their panel";
    EXPECT_LT (parent->getIndexOfChildComponent (back), parent->getIndexOfChildComponent (front));
}
}
