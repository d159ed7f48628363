// SPDX-License-Identifier: GPL-3.0-or-later
// The designer's layers stack, hide and fade designs on its canvas only: the face puts each
// element in front of the ones made before it and reorders, hides and fades nothing by layer.
#include "FaceTestFixture.h"
#include "Parameters/GUITree.h"
#include "Parameters/TreeValues.h"

namespace FaceLayersTests
{
using namespace Velmora::Testing;

namespace
{
    using FaceLayers = FaceFixture;

    // The given id replaces whatever layerID the create function set, so that onLayer can name the
    // layer by the same string.
    juce::ValueTree layer (const juce::String& id, bool visible = true, float opacity = 1.0f)
    {
        auto node = createGUILayerState (id, 0);
        node.setProperty (IDs::layerID, id, nullptr);
        node.setProperty (IDs::layerVisible, visible, nullptr);
        node.setProperty (IDs::opacity, opacity, nullptr);
        return node;
    }

    // Changes the node passed in, since a ValueTree is a handle to shared data, and returns it for
    // nesting.
    juce::ValueTree onLayer (juce::ValueTree node, const juce::String& layerID)
    {
        node.setProperty (IDs::layerID, layerID, nullptr);
        return node;
    }
}

// The knobs are 40 x 40 and each lies 10 pixels further on, so they overlap and their order
// matters. Going by layers, "front" would put the first knob on top; the test wants it at the
// back.
TEST_F (FaceLayers, LayersReorderHideAndFadeNothing)
{
    // Listed front layer first: the face still stacks them in child order, each element in
    // front of the ones before it, and shows the hidden and the faded layer's as they are.
    auto gui = makeGui();
    auto layers = gui.getOrCreateChildWithName (IDs::LAYERS, nullptr);
    layers.appendChild (layer ("front"), nullptr);
    layers.appendChild (layer ("middle", true, 0.5f), nullptr);
    layers.appendChild (layer ("back"), nullptr);
    layers.appendChild (layer ("hidden", false), nullptr);

    gui.appendChild (onLayer (knob ("Attack", 100, 100), "front"), nullptr);
    gui.appendChild (onLayer (knob ("Decay", 110, 110), "middle"), nullptr);
    gui.appendChild (onLayer (knob ("Sustain", 120, 120), "back"), nullptr);
    // Put on none of the four layers, to show that such a knob keeps its place among the others.
    gui.appendChild (knob ("Release", 130, 130), nullptr);
    gui.appendChild (onLayer (knob ("Filter Cutoff", 140, 140), "hidden"), nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    // Five includes the knob on the hidden layer: it gets a control like the rest.
    ASSERT_EQ (view.getKnobs().size(), 5u);

    // The processor has its own copy of the face, read from the container, so nodes are matched by
    // child position. The knobs were appended one after another, which makes firstKnob + n the
    // n-th.
    const auto firstKnob = gui.indexOf (gui.getChildWithName (IDs::KNOB));
    const auto component = [&] (int n) { return view.getComponentForNode (faceNode (*processor, firstKnob + n)); };

    for (int n = 0; n < 5; ++n)
    {
        SCOPED_TRACE (n);
        ASSERT_NE (component (n), nullptr);
        EXPECT_TRUE (component (n)->isVisible());
        EXPECT_FLOAT_EQ (component (n)->getAlpha(), 1.0f);

        if (n > 0)
        {
            // A higher child index lies further in front. Comparing the four neighbouring pairs
            // settles the order of all five.
            EXPECT_LT (view.getIndexOfChildComponent (component (n - 1)), view.getIndexOfChildComponent (component (n)));
        }
    }
}

TEST_F (FaceLayers, AFaceWithoutLayersKeepsChildOrder)
{
    auto gui = makeGui();
    // Done before the index is taken below, as removing a child moves the later ones down by one.
    gui.removeChild (gui.getChildWithName (IDs::LAYERS), nullptr);
    gui.appendChild (knob ("Attack", 100, 100), nullptr);
    gui.appendChild (knob ("Decay", 110, 110), nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    const auto firstKnob = gui.indexOf (gui.getChildWithName (IDs::KNOB));
    const auto z = [&] (int n) { return view.getIndexOfChildComponent (view.getComponentForNode (faceNode (*processor, firstKnob + n))); };
    EXPECT_LT (z (0), z (1));
}

// The earlier knob is on the layer listed first and the later one on the last, so stacking by
// layer would turn the expected order round.
TEST_F (FaceLayers, MembersOfAPanelKeepTheirChildOrderInsideIt)
{
    auto gui = makeGui();
    auto layers = gui.getOrCreateChildWithName (IDs::LAYERS, nullptr);
    layers.appendChild (layer ("front"), nullptr);
    layers.appendChild (layer ("layer_1"), nullptr);
    layers.appendChild (layer ("back"), nullptr);

    gui.appendChild (panel ("P", 50, 50, 300, 300), nullptr);
    auto a = onLayer (knob ("Attack", 100, 100), "front");
    auto b = onLayer (knob ("Decay", 110, 110), "back");
    // Has to equal the panelId given to panel() above; this string is what ties a knob to its
    // panel.
    a.setProperty (IDs::parentPanelId, "P", nullptr);
    b.setProperty (IDs::parentPanelId, "P", nullptr);
    gui.appendChild (a, nullptr);
    gui.appendChild (b, nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    // Panel, a and b were appended in this order, so the members sit at the next two positions.
    const auto panelAt = gui.indexOf (gui.getChildWithName (IDs::PanelContainer));
    auto* earlier = view.getComponentForNode (faceNode (*processor, panelAt + 1));
    auto* later = view.getComponentForNode (faceNode (*processor, panelAt + 2));
    ASSERT_NE (earlier, nullptr);
    ASSERT_NE (later, nullptr);
    auto* parent = earlier->getParentComponent();
    // Child indices can be compared only under one parent, so the test stops here if the two
    // differ.
    ASSERT_EQ (parent, later->getParentComponent());
    EXPECT_NE (parent, &view) << "members live inside their panel";
    EXPECT_LT (parent->getIndexOfChildComponent (earlier), parent->getIndexOfChildComponent (later))
        << "the later child lies in front, whatever its layer";
}
}
