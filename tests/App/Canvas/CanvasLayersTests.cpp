// SPDX-License-Identifier: GPL-3.0-or-later
// Layers and layer groups of the face, and what they do to the designs.
#include "App/Canvas/CanvasTestSupport.h"
#include "canvas/Layers/StackingOrder.h"

namespace CanvasLayersTests
{
using namespace CanvasTests;

namespace
{
    // Visible and unlocked by default. Elements refer to the layer through layerID, not through
    // its name or place.
    juce::ValueTree layer (const juce::String& name, const juce::String& id, double opacity = 1.0)
    {
        juce::ValueTree node (IDs::LAYER);
        node.setProperty (IDs::layerName, name, nullptr);
        node.setProperty (IDs::layerVisible, true, nullptr);
        node.setProperty (IDs::layerLocked, false, nullptr);
        node.setProperty (IDs::opacity, opacity, nullptr);
        node.setProperty (IDs::layerID, id, nullptr);
        return node;
    }

    // Carries layerGroupID in place of a layerID, so an element cannot sit on a group directly.
    // Visibility is left unset, and such a group counts as visible.
    juce::ValueTree group (const juce::String& name, const juce::String& id, double opacity = 1.0)
    {
        juce::ValueTree node (IDs::LAYERGROUP);
        node.setProperty (IDs::layerName, name, nullptr);
        node.setProperty (IDs::opacity, opacity, nullptr);
        node.setProperty (IDs::layerGroupID, id, nullptr);
        return node;
    }

    /** Layers A, group G (B, C at opacity 0.5, G at 0.5), D; one knob on each layer. */
    juce::ValueTree layeredFace()
    {
        auto project = makeProject();
        auto gui = guiOf (project);
        juce::ValueTree layers (IDs::LAYERS);
        layers.appendChild (layer ("A", "la"), nullptr);
        auto g = group ("G", "g1", 0.5);
        g.appendChild (layer ("B", "lb"), nullptr);
        g.appendChild (layer ("C", "lc", 0.5), nullptr);
        layers.appendChild (g, nullptr);
        layers.appendChild (layer ("D", "ld"), nullptr);
        gui.appendChild (layers, nullptr);

        int i = 0;

        // LAYERS is child 0 of the face, so these knobs become children 1 to 4, for D, C, B and A
        // in that order.
        for (auto* id : { "ld", "lc", "lb", "la" })
        {
            auto k = knob (i, 10 + 20 * i, 10);
            k.setProperty (IDs::layerID, id, nullptr);
            gui.appendChild (k, nullptr);
            ++i;
        }

        return project;
    }

    /** The knob designs by `knobIndex`, from back to front. */
    juce::String stackOf (GUIView& canvas)
    {
        // Collects layer ids, not knob numbers; with one knob per layer the id is enough to tell
        // them apart. JUCE lists children from back to front, so the last entry is drawn on top.
        // Children that are not designs are skipped.
        juce::StringArray order;

        for (auto* child : canvas.getChildren())
            if (auto* design = dynamic_cast<DesignElement*> (child))
                order.add (design->getNode()[IDs::layerID].toString());

        return order.joinIntoString (",");
    }
}

TEST (CanvasLayers, FlatOrderWalksIntoGroups)
{
    CanvasRig rig (layeredFace());
    auto& canvas = rig.build();

    // The flat order gives A, B, C and D the indices 0 to 3. The group has no index itself; its
    // layers take theirs at the place where it stands.
    EXPECT_EQ (layerNames (canvas).joinIntoString ("|"), "A|B|C|D");
    EXPECT_EQ (canvas.getLayerID (2), "lc");
    // One past the end, like -1 below, gives an empty string.
    EXPECT_EQ (canvas.getLayerName (4), "");
    EXPECT_EQ (canvas.getLayerID (-1), "");
}

TEST (CanvasLayers, GroupAndLayerOpacitiesMultiply)
{
    CanvasRig rig (layeredFace());
    auto& canvas = rig.build();
    // Finds the knob by its layer id and returns null if there is none, so a wrong id would end in
    // a null access.
    const auto designOn = [&] (const char* id) -> DesignElement*
    {
        for (auto* design : canvas.getElements (ElementKind::knob))
            if (design->getNode()[IDs::layerID].toString() == id)
                return design;

        return nullptr;
    };

    // C has 0.5 in a group of 0.5, so 0.5 * 0.5 = 0.25. As 8 bits that is 63.75 rounded to a whole
    // step, hence the tolerance of one step.
    EXPECT_NEAR (designOn ("lc")->getAlpha(), 0.25f, 1.0f / 255.0f);   // kept as 8 bits
    EXPECT_NEAR (designOn ("lb")->getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ (designOn ("la")->getAlpha(), 1.0f);

    canvas.setLayerGroupVisible ("g1", false);
    EXPECT_FALSE (designOn ("lb")->isVisible());
    EXPECT_FALSE (designOn ("lc")->isVisible());
    EXPECT_TRUE (designOn ("ld")->isVisible());
    // While the group is hidden, its opacity is not applied and the design goes back to full
    // alpha; visibility alone hides it.
    EXPECT_FLOAT_EQ (designOn ("lc")->getAlpha(), 1.0f);

    canvas.setLayerGroupVisible ("g1", true);
    canvas.setLayerLocked (0, true);
    // A locked layer lets clicks pass through its designs, so they cannot be picked up while
    // editing.
    EXPECT_FALSE (interceptsClicks (*designOn ("la")));
    canvas.previewMode = true;
    // previewMode is set as a plain field, so the designs learn of it only through this refresh.
    // In preview the lock no longer blocks clicks, since the controls are meant to be used.
    canvas.refreshLayers();
    EXPECT_TRUE (interceptsClicks (*designOn ("la")));
}

TEST (CanvasLayers, LayerZeroStacksInFront)
{
    CanvasRig rig (layeredFace());
    auto& canvas = rig.build();

    // Added in the order D, C, B, A; stacked by layer with A (flat 0) in front.
    EXPECT_EQ (stackOf (canvas), "ld,lc,lb,la");

    // Both arguments are flat indices. D becomes flat 0, so its knob moves from the back to the
    // end of the list, the front.
    canvas.moveLayer (3, 0);   // D to the top of LAYERS
    EXPECT_EQ (layerNames (canvas).joinIntoString ("|"), "D|A|B|C");
    EXPECT_EQ (stackOf (canvas), "lc,lb,la,ld");

    // A new knob lands on a new layer at the back, behind every layered design.
    canvas.addKnob (500, 300);
    // The first entry is the backmost design; it must carry the id of the last layer, the one that
    // addKnob made.
    EXPECT_EQ (stackOf (canvas).upToFirstOccurrenceOf (",", false, false),
               canvas.getLayerID (canvas.getNumLayers() - 1));
}

TEST (CanvasLayers, StackingKeysOrderBandsThenLayersFrontFirstThenPosition)
{
    using StackingOrder::Key;
    // The three numbers are band, flat layer and position, compared in that order. In the first
    // case band 0 loses although its layer 0 and position 9 would win. Layers run the other way:
    // the larger index is behind.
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
        EXPECT_TRUE (StackingOrder::isBehind (c.back, c.front));
        // The reversed question must be false, because sorting needs a strict order.
        EXPECT_FALSE (StackingOrder::isBehind (c.front, c.back));
    }
}

TEST (CanvasLayers, OperationsOnLayersAndGroups)
{
    CanvasRig rig (layeredFace());
    auto& canvas = rig.build();
    auto layers = rig.gui().getChildWithName (IDs::LAYERS);

    canvas.setActiveLayerIndex (3);
    canvas.removeLayer (1);
    EXPECT_EQ (layerNames (canvas).joinIntoString ("|"), "A|C|D");
    // D was active at index 3. Removing B shifts it to 2, and the active index follows the layer
    // instead of the number.
    EXPECT_EQ (canvas.getActiveLayerIndex(), 2);
    // The knob survives its layer and merely loses the reference, so no id is left that points
    // nowhere.
    EXPECT_FALSE (rig.gui().getChild (3).hasProperty (IDs::layerID));   // the knob that was on B

    canvas.moveLayer (1, 0);     // C sits in a group: stays
    EXPECT_EQ (layerNames (canvas).joinIntoString ("|"), "A|C|D");
    // A target past the end means the last place, so A goes behind D.
    canvas.moveLayer (0, 99);
    EXPECT_EQ (layerNames (canvas).joinIntoString ("|"), "C|D|A");

    canvas.removeLayerGroup ("g1");
    // Only the group goes; its layer C moves up to the place the group had.
    EXPECT_EQ (layers.getChild (0)[IDs::layerName].toString(), "C");
    // layerIndex is renumbered after the change, so A at place 2 says 2.
    EXPECT_EQ ((int) layers.getChild (2)[IDs::layerIndex], 2);

    canvas.addLayerGroup ("New Group");
    // The new group was appended as child 3. Taking C out of the top level shifts it to child 2,
    // which is why the next check looks there.
    canvas.moveLayerToGroup (0, layers.getChild (3)[IDs::layerGroupID].toString());
    EXPECT_EQ (layers.getChild (2).getChild (0)[IDs::layerName].toString(), "C");
    EXPECT_EQ (layerNames (canvas).joinIntoString ("|"), "D|A|C");

    canvas.setLayerOpacity (0, 3.0f);
    // An opacity above the range is not stored as given; the layer ends at 1.0.
    EXPECT_DOUBLE_EQ ((double) layers.getChild (0)[IDs::opacity], 1.0);
    canvas.renameLayer (0, "Front");
    EXPECT_EQ (canvas.getLayerName (0), "Front");
    canvas.setActiveLayerIndex (17);
    // There are three layers, so 17 must not become the active index; it stays on the last one, 2.
    EXPECT_EQ (canvas.getActiveLayerIndex(), 2);
}

TEST (CanvasLayers, NewLayerOnAFaceWithoutLayersGathersTheElementsOnLayerOne)
{
    auto project = makeProject();

    for (int i = 0; i < 3; ++i)
        guiOf (project).appendChild (knob (i, 10 + 70 * i, 10), nullptr);

    CanvasRig rig (project);
    auto& canvas = rig.build();

    canvas.addLayer ("New Layer");

    // The existing elements need a layer before a second one makes sense, so "Layer 1" is made
    // first and the requested layer follows as the active one.
    EXPECT_EQ (layerNames (canvas).joinIntoString ("|"), "Layer 1|New Layer");
    EXPECT_EQ (canvas.getActiveLayerIndex(), 1);

    for (int position = 1; position <= 3; ++position)
        EXPECT_EQ (rig.child (position)[IDs::layerID].toString(), canvas.getLayerID (0));
}

TEST (CanvasLayers, LayerAndGroupIdsNeverCollide)
{
    // Ids are "layer_" and "layerGroup_" followed by the millisecond counter; layers made in the
    // same millisecond, or a counter value an older layer already carries, used to share one.
    auto project = makeProject();
    juce::ValueTree layers (IDs::LAYERS);
    // The old layers occupy the counter values of the next 3000 milliseconds, so an id built from
    // the counter alone would meet a taken one for as long as the test runs within that time.
    const auto now = (int) juce::Time::getMillisecondCounter();

    for (int ms = 0; ms < 3000; ++ms)
        layers.appendChild (layer ("Old", "layer_" + juce::String (now + ms)), nullptr);

    guiOf (project).appendChild (layers, nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();

    // Ten quick rounds make several layers and groups fall into the same millisecond.
    for (int i = 0; i < 10; ++i)
    {
        canvas.addLayer ("New Layer");
        canvas.addLayerGroup ("New Group");
    }

    juce::StringArray ids;

    for (int i = 0; i < canvas.getNumLayers(); ++i)
        ids.add (canvas.getLayerID (i));

    // Groups have no flat index, so their ids are gathered from the tree itself.
    for (const auto& child : layers)
        if (child.hasType (IDs::LAYERGROUP))
            ids.add (child[IDs::layerGroupID].toString());

    // The 3000 old layers plus ten new layers and ten new groups. Checking the count first makes
    // sure that no addition was swallowed.
    EXPECT_EQ (ids.size(), 3000 + 20);
    ids.removeDuplicates (false);
    // Removing duplicates must leave the count as it was, which proves that all ids differ.
    EXPECT_EQ (ids.size(), 3000 + 20);
}
}
