// SPDX-License-Identifier: GPL-3.0-or-later
// The layer side panel over a real canvas: the rows it lists, and what the list's requests do
// to the face.
#include "App/Canvas/CanvasTestSupport.h"
#include "App/Designer/LayerTestSupport.h"
#include "App/DesktopMouse.h"

#include "designer/Layers/LayerManager.h"
#include "designer/Page/GUIDesigner.h"

#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/VUndoManager.h"

namespace LayerManagerTests
{
using namespace CanvasTests;
using namespace LayerTests;

namespace
{
    /** LAYERS: A, group G1 [B, group G2 (folded) [C], D], E. Elements: a knob and three labels
        on B, a label on A. */
    juce::ValueTree nestedFace()
    {
        auto project = makeProject();
        // A handle to the node inside the project, so what is appended to it below is part of the
        // project that is returned.
        auto gui = guiOf (project);

        // LAYERS is appended ahead of the elements and becomes child 0 of the face. The label on A
        // is then child 1 and the knob child 2, positions the tests below rely on.
        juce::ValueTree layers (IDs::LAYERS);
        layers.appendChild (layerNode ("A", "la"), nullptr);
        auto g1 = groupNode ("G1", "g1");
        g1.appendChild (layerNode ("B", "lb"), nullptr);
        auto g2 = groupNode ("G2", "g2", false);
        g2.appendChild (layerNode ("C", "lc"), nullptr);
        g1.appendChild (g2, nullptr);
        g1.appendChild (layerNode ("D", "ld"), nullptr);
        layers.appendChild (g1, nullptr);
        layers.appendChild (layerNode ("E", "le"), nullptr);
        gui.appendChild (layers, nullptr);

        const auto label = [&] (const juce::String& text, const juce::String& layerId)
        {
            // The child count spaces the labels: with LAYERS alone in the face the first label
            // lands at y 10 + 30 * 1 = 40, and the next, after the knob, at 10 + 30 * 3 = 100. At
            // a height of 20 they never overlap.
            auto node = element (IDs::LABEL, 10, 10 + 30 * gui.getNumChildren(), 80, 20);
            node.setProperty (IDs::text, text, nullptr);
            node.setProperty (IDs::layerID, layerId, nullptr);
            gui.appendChild (node, nullptr);
        };

        label ("A", "la");
        auto k = knob (0, 200, 10);
        k.setProperty (IDs::layerID, "lb", nullptr);
        // The knob bears the name of its layer on purpose, to show that renaming the layer leaves
        // the names of other elements alone.
        k.setProperty (IDs::name, "B", nullptr);
        gui.appendChild (k, nullptr);
        label ("B", "lb");
        label ("Volume", "lb");
        label ("B", "lb");
        return project;
    }

    juce::String describe (const std::vector<LayerRow>& rows)
    {
        juce::StringArray lines;

        // A layer is described by its flat index and a group by its id, the same keys that the
        // panel's requests use for them.
        for (const auto& r : rows)
            lines.add (juce::String (r.isGroup() ? "group " : "layer ") + r.name + " depth " + juce::String (r.depth)
                       + (r.isGroup() ? " id " + r.groupId + (r.expanded ? "" : " folded") : " index " + juce::String (r.layerIndex)));

        return lines.joinIntoString ("\n");
    }

    /** The names of the layers the face holds now, in flat order. */
    juce::StringArray layerNamesOf (const juce::ValueTree& gui)
    {
        // The rows are built straight from the tree, without a panel, so comparing them with
        // listedNames checks what the panel shows against what the face holds. Group names are
        // included.
        std::vector<LayerRow> rows;
        int counter = 0;
        LayerManager::buildLayerRows (gui.getChildWithName (IDs::LAYERS), rows, counter, 0, true);
        juce::StringArray names;

        for (const auto& r : rows)
            names.add (r.name);

        return names;
    }

    // The names of the rows the panel holds at this moment, groups included; contents of folded
    // groups are missing here.
    juce::StringArray listedNames (LayerManager& manager)
    {
        juce::StringArray names;

        for (const auto& r : manager.getLayerPanel().getContent().getRows())
            names.add (r.name);

        return names;
    }

    // Texts come in child order, so a test can compare the joined string and see which label
    // changed.
    juce::StringArray labelTexts (const juce::ValueTree& gui)
    {
        juce::StringArray texts;

        for (const auto& child : gui)
            if (child.hasType (IDs::LABEL))
                texts.add (child[IDs::text].toString());

        return texts;
    }
}

TEST (LayerManager, ListsNestedGroupsAndSkipsTheFoldedOnesContents)
{
    // The rig keeps the project and the canvas that the manager works on, so it is declared first
    // and destroyed last.
    CanvasRig rig (nestedFace());
    auto& canvas = rig.build();
    LayerManager manager (rig.project, &canvas);

    EXPECT_EQ (describe (manager.getLayerPanel().getContent().getRows()),
               "layer A depth 0 index 0\n"
               "group G1 depth 0 id g1\n"
               "layer B depth 1 index 1\n"
               "group G2 depth 1 id g2 folded\n"
               "layer D depth 1 index 3\n"     // C keeps index 2 while folded away
               "layer E depth 0 index 4");

    EXPECT_EQ (manager.getTabs().getNumTabs(), 2);
    EXPECT_EQ (manager.getTabs().getTabNames(), juce::StringArray ({ "Layers", "Containers" }));

    // Unfolding G2 lists C; any change under LAYERS lists again.
    manager.asLayerPanelListener().groupExpandedChanged ("g2", true);
    // With G2 open the rows run A, G1, B, G2, C, which puts C at row 4 although its layer index
    // stays 2.
    EXPECT_EQ (manager.getLayerPanel().getContent().getRows()[4].name, "C");
    // The tree is written directly, not through a request, so the new name can reach the list only
    // if the manager follows changes to the tree.
    rig.gui().getChildWithName (IDs::LAYERS).getChild (0).setProperty (IDs::layerName, "Front", nullptr);
    EXPECT_EQ (manager.getLayerPanel().getContent().getRows()[0].name, "Front");
}

TEST (LayerManager, AProjectWithoutLayersGetsAnEmptyLayersNode)
{
    auto project = makeProject();
    // The null canvas is allowed: the manager still creates the LAYERS node and lists it, as the
    // checks below show.
    LayerManager manager (project, nullptr);

    EXPECT_TRUE (guiOf (project).getChildWithName (IDs::LAYERS).isValid());
    EXPECT_EQ (guiOf (project).getChildWithName (IDs::LAYERS).getNumChildren(), 0);
    EXPECT_TRUE (manager.getLayerPanel().getContent().getRows().empty());
    EXPECT_EQ (manager.getLayerPanel().getContent().getActiveLayer(), -1);

    // Without a canvas, requests only list again; a group rename still writes the name.
    auto& requests = manager.asLayerPanelListener();
    requests.addLayerRequested();
    requests.layerMoved (0, 1);
    // Adding a layer is the canvas's work, so without one the request leaves the node as empty as
    // it was.
    EXPECT_EQ (guiOf (project).getChildWithName (IDs::LAYERS).getNumChildren(), 0);
}

TEST (LayerManager, RenamingALayerMovesOnlyTheLabelsThatShowedItsName)
{
    CanvasRig rig (nestedFace());
    auto& canvas = rig.build();
    LayerManager manager (rig.project, &canvas);

    // Layer 1 is B. In the list it stands at row 2, because the row of G1 comes between A and B.
    manager.asLayerPanelListener().layerRenamed (1, "Controls");

    EXPECT_EQ (canvas.getLayerName (1), "Controls");
    EXPECT_EQ (manager.getLayerPanel().getContent().getRows()[2].name, "Controls");
    // The labels on B that read "B" follow, the user's "Volume" stays; the label on A and the
    // knob's name keep theirs.
    EXPECT_EQ (labelTexts (rig.gui()).joinIntoString ("|"), "A|Controls|Volume|Controls");
    // Child 2 is the knob, after LAYERS and the label on A.
    EXPECT_EQ (rig.gui().getChild (2)[IDs::name].toString(), "B");

    // A layer index that does not exist renames nothing.
    manager.asLayerPanelListener().layerRenamed (9, "Nowhere");
    EXPECT_EQ (labelTexts (rig.gui()).joinIntoString ("|"), "A|Controls|Volume|Controls");
}

TEST (LayerManager, RequestsRunTheCanvasLayerOperations)
{
    CanvasRig rig (nestedFace());
    auto& canvas = rig.build();
    LayerManager manager (rig.project, &canvas);
    auto& requests = manager.asLayerPanelListener();
    // A handle to the live node, so it shows the effect of each request below without being
    // fetched again.
    auto layers = rig.gui().getChildWithName (IDs::LAYERS);
    // Fetches the rows anew on each call and returns a copy, since requests make the manager list
    // again and an earlier copy would be out of date.
    const auto rows = [&] { return manager.getLayerPanel().getContent().getRows(); };

    // Activating B selects the first element on it: the knob at position 3.
    requests.activeLayerChanged (1);
    EXPECT_EQ (canvas.getActiveLayerIndex(), 1);
    EXPECT_EQ (manager.getLayerPanel().getContent().getActiveLayer(), 1);
    // The selection counts from one over the children of the face: the knob is child 2, so its
    // position is 3.
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 3);

    // A layer without elements only becomes active.
    requests.activeLayerChanged (4);
    EXPECT_EQ (canvas.getActiveLayerIndex(), 4);
    // No element sits on E, so the selection keeps the knob found for B.
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 3);

    // For A the row and the layer index are both 0; G1, changed further down, is row 1 and is
    // addressed by its id.
    requests.layerVisibilityChanged (0, false);
    requests.layerLockChanged (0, true);
    requests.layerOpacityChanged (0, 0.25f);
    EXPECT_FALSE (rows()[0].visible);
    EXPECT_TRUE (rows()[0].locked);
    EXPECT_FLOAT_EQ (rows()[0].opacity, 0.25f);

    requests.groupVisibilityChanged ("g1", false);
    requests.groupLockChanged ("g1", true);
    requests.groupOpacityChanged ("g1", 0.5f);
    requests.groupRenamed ("g1", "Knobs");
    // No group has this id; the request must be ignored rather than fall back on some other group.
    requests.groupRenamed ("nothing", "Lost");
    EXPECT_EQ (describe ({ rows()[1] }), "group Knobs depth 0 id g1");
    EXPECT_FALSE (rows()[1].visible);
    EXPECT_TRUE (rows()[1].locked);
    EXPECT_FLOAT_EQ (rows()[1].opacity, 0.5f);

    // Moves: equal, negative and out-of-range indices change nothing.
    const auto before = layers.createCopy();

    // The five layers have the indices 0 to 4, so 5 is the first one past the end.
    for (auto [from, to] : { std::pair { 4, 4 }, std::pair { -1, 0 }, std::pair { 0, 5 } })
    {
        requests.layerMoved (from, to);
        EXPECT_TRUE (layers.isEquivalentTo (before)) << from << " to " << to;
    }

    // E has index 4 and goes to the front, which makes it layer 0 for the next request.
    requests.layerMoved (4, 0);
    EXPECT_EQ (rows()[0].name, "E");

    requests.layerMovedToGroup (0, "g2");
    // E, now layer 0, has joined C, which makes two. G2 lies inside G1, so the lookup has to
    // search nested groups too.
    EXPECT_EQ (LayerManager::findLayerGroup (layers, "g2").getNumChildren(), 2);

    requests.addLayerRequested();
    requests.addGroupRequested();
    EXPECT_EQ (rows().back().name, "New Group");
    // The new layer takes the last flat index, while the last row belongs to the group that was
    // added after it.
    EXPECT_EQ (canvas.getLayerName (canvas.getNumLayers() - 1), "New Layer");

    // Taken before the delete to make sure that the request is tried on a group that still holds
    // something.
    const auto groupsBefore = LayerManager::findLayerGroup (layers, "g1").getNumChildren();
    EXPECT_GT (groupsBefore, 0);
    requests.deleteGroupRequested ("g1");
    EXPECT_FALSE (LayerManager::findLayerGroup (layers, "g1").isValid());

    const auto count = canvas.getNumLayers();
    requests.deleteLayerRequested (count - 1);
    EXPECT_EQ (canvas.getNumLayers(), count - 1);
}

TEST (LayerManager, TheListFollowsTheLayersTheFaceHoldsThroughClearAddAndUndo)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Velmora::Testing::ScopedDisplayLock displayLock;
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();
    // The instrument node goes in without an undo manager, so it is no step in the history; the
    // parameters on the next line are built on it.
    project.addChild (createInstrumentState(), 0, nullptr);
    InstrumentParameters instrument (project.getChildWithName (IDs::INSTRUMENT));
    juce::MidiKeyboardState keyboard;
    GUIDesigner page (project, instrument, false, keyboard);
    auto& canvas = *page.getGUIView();
    const auto gui = guiOf (project);

    canvas.addKnob (40, 40);
    canvas.addLabel (140, 40);
    const auto before = layerNamesOf (gui);
    // The flow below needs a face that already lists something, or clear and undo would have
    // nothing to prove.
    ASSERT_GE (before.size(), 2);
    // Forgets the steps that added the knob and the label. Undoing everything later then stops at
    // this face instead of running back to an empty one.
    VUndoManager::getInstance()->clearUndoHistory();

    LayerManager manager (project, &canvas);
    DesignerTests::DesktopMouse mouse (manager, 340, 320);
    auto& content = manager.getLayerPanel().getContent();
    EXPECT_EQ (listedNames (manager).joinIntoString ("|"), before.joinIntoString ("|"));

    // Clear GUI takes the layers with everything else; the next knob brings a LAYERS of its own.
    page.clearDesign();
    EXPECT_FALSE (gui.getChildWithName (IDs::LAYERS).isValid());
    EXPECT_TRUE (listedNames (manager).isEmpty());

    canvas.addKnob (60, 60);
    const auto after = layerNamesOf (gui);
    // Fatal when empty, because the click below needs a row 0 to aim at.
    ASSERT_FALSE (after.isEmpty());
    EXPECT_EQ (listedNames (manager).joinIntoString ("|"), after.joinIntoString ("|"));

    // The rows act on the layers the face holds: the eye of the first hides that layer.
    mouse.click (content, content.getRowLayout (0).visibility.getCentre().toFloat());
    // LAYERS is looked up again here: the clear removed the earlier node, and a handle kept from
    // before would still refer to that one.
    EXPECT_FALSE ((bool) gui.getChildWithName (IDs::LAYERS).getChild (0)[IDs::layerVisible]);
    EXPECT_FALSE (content.getRows()[0].visible);

    // Undo back before the clear lists the old layers again, redo the new ones.
    while (VUndoManager::getInstance()->canUndo())
        VUndoManager::undoLast();

    // The number of steps is left open; the loop above undoes until nothing remains, which covers
    // the eye click, the second knob and the clear.
    EXPECT_EQ (layerNamesOf (gui).joinIntoString ("|"), before.joinIntoString ("|"));
    EXPECT_EQ (listedNames (manager).joinIntoString ("|"), before.joinIntoString ("|"));

    while (VUndoManager::getInstance()->canRedo())
        VUndoManager::redoLast();

    EXPECT_EQ (layerNamesOf (gui).joinIntoString ("|"), after.joinIntoString ("|"));
    EXPECT_EQ (listedNames (manager).joinIntoString ("|"), after.joinIntoString ("|"));

    // A group renamed from the list is the face's group.
    manager.asLayerPanelListener().addGroupRequested();
    // Finds the first group directly under LAYERS. The handle stays on that node, so the new name
    // can be read from it after the rename.
    const auto group = gui.getChildWithName (IDs::LAYERS).getChildWithName (IDs::LAYERGROUP);
    ASSERT_TRUE (group.isValid());
    // The id is read from the node, since the test did not choose it.
    manager.asLayerPanelListener().groupRenamed (group[IDs::layerGroupID].toString(), "Controls");
    EXPECT_EQ (group[IDs::layerName].toString(), "Controls");
    EXPECT_TRUE (listedNames (manager).contains ("Controls"));
}

TEST (LayerManager, ClicksInTheListChangeTheFace)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Velmora::Testing::ScopedDisplayLock displayLock;
    CanvasRig rig (nestedFace());
    auto& canvas = rig.build();
    LayerManager manager (rig.project, &canvas);
    DesignerTests::DesktopMouse mouse (manager, 340, 320);
    auto& content = manager.getLayerPanel().getContent();
    // A handle to layer A itself, so the check after the click reads the value in the face and not
    // a copy.
    auto a = rig.gui().getChildWithName (IDs::LAYERS).getChild (0);

    mouse.click (content, content.getRowLayout (0).visibility.getCentre().toFloat());
    EXPECT_FALSE ((bool) a[IDs::layerVisible]);
    EXPECT_FALSE (content.getRows()[0].visible);

    // A click on the name of a layer makes it active.
    mouse.click (content, content.getRowLayout (2).name.getCentre().toFloat());
    // Row 2 is B, whose layer index is 1: the click has to be translated from row to layer, as G1
    // takes up row 1.
    EXPECT_EQ (canvas.getActiveLayerIndex(), 1);

    Velmora::Testing::saveScreenshot (manager, "layer-manager.png");
}
}
